// Reading, writing and making the bytes of test files, with the C++ library
// alone, so that the tests of every system share them.
#include "support/files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

std::string ReadFile(const std::string& path) {
  // A missing file and an empty one both come back as an empty string, with no error raised.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream data;
  data << in.rdbuf();
  return data.str();
}

void WriteFile(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

std::vector<std::string> Entries(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  // The directory iterator gives no particular order, so sorting is what lets a test compare the
  // whole list.
  std::sort(names.begin(), names.end());
  return names;
}

std::string PatternBytes(size_t size, unsigned seed) {
  std::string data(size, '\0');
  // Steps of 7 alone would repeat every 256 bytes; i / 251 shifts them, so with seed 0 byte 0 is 0
  // but byte 256 is 1.
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 7 + i / 251 + seed) & 0xFF);
  return data;
}

std::string Coded(std::string bytes, int xorByte) {
  if (xorByte >= 0) {
    for (char& c : bytes) c = static_cast<char>(c ^ xorByte);
  }
  return bytes;
}

std::string NoiseBytes(size_t size, unsigned seed) {
  // The standard fixes this generator's sequence, so a seed gives the same bytes with every
  // library.
  std::mt19937 bytes(seed);
  std::string noise(size, '\0');
  for (char& byte : noise) byte = static_cast<char>(bytes() & 0xFF);
  return noise;
}
