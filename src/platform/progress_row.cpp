/*
 * Turns bytes done, bytes in all and elapsed milliseconds into one line of text, keeping nothing
 * between calls. ProgressRowText works out the percentage and the rate, and ByteCountText words
 * the amounts. TimeLeftText reckons the remaining time as if the average speed so far went on.
 */
#include "platform/progress_row.h"

#include <cstdio>
#include <iterator>

std::string ByteCountText(int64_t bytes) {
  static constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  if (bytes < 1024) return std::to_string(bytes) + " B";
  double value = static_cast<double>(bytes) / 1024;
  size_t unit = 0;
  // 1023.96 KiB shows as 1.0 MiB, not as 1024.0 KiB.
  while (value >= 1023.95 && unit + 1 < std::size(kUnits)) {
    // 1536 bytes enter as 1.5 and stay KiB; 1048576 enter as 1024, are divided once and become 1.0
    // MiB.
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  return text;
}

namespace {

std::string TimeLeftText(int64_t bytesLeft, int64_t done, int64_t elapsedMs) {
  // With nothing copied there is no speed to reckon from, and the division below would be by zero.
  if (done <= 0) return "-:--";
  // Rounded up: "0:00 left" only at the end.
  const double seconds = static_cast<double>(bytesLeft) * static_cast<double>(elapsedMs) /
                         static_cast<double>(done) / 1000;
  // The cast drops the fraction, so 5.2 becomes 5 and is then raised to 6, while an exact 5 stays.
  auto whole = static_cast<int64_t>(seconds);
  if (static_cast<double>(whole) < seconds) ++whole;
  char text[32];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(whole / 3600),
                  static_cast<long long>(whole / 60 % 60), static_cast<long long>(whole % 60));
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(whole / 60),
                  static_cast<long long>(whole % 60));
  }
  return text;
}

}  // namespace

std::string ProgressRowText(int64_t done, int64_t total, int64_t elapsedMs) {
  if (total <= 0) total = 1;
  if (elapsedMs <= 0) elapsedMs = 1;
  // Whole percents, rounded down: 100 % only at the end.
  auto percent = static_cast<int64_t>(static_cast<double>(done) * 100 / static_cast<double>(total));
  // While bytes are missing 99 is the ceiling, even if the arithmetic in doubles rounds up to 100.
  percent = done >= total ? 100 : (percent > 99 ? 99 : percent);
  const auto rate =
      static_cast<int64_t>(static_cast<double>(done) * 1000 / static_cast<double>(elapsedMs));
  return ByteCountText(done) + " of " + ByteCountText(total) + "   " + std::to_string(percent) +
         " %   " + ByteCountText(rate) + "/s   " + TimeLeftText(total - done, done, elapsedMs) +
         " left";
}
