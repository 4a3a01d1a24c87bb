// A loop device of a test's own over an image file, which needs root: it
// goes away by itself once the last handle on it closes, however the test
// process ends, so that nothing of it outlives the test.
#pragma once

#include <string>

class LoopDevice {
 public:
  explicit LoopDevice(const std::string& image);
  ~LoopDevice();
  LoopDevice(const LoopDevice&) = delete;
  LoopDevice& operator=(const LoopDevice&) = delete;

  bool Attached() const { return device_ >= 0; }
  // Its name under /dev; why there is none, when none could be had.
  const std::string& Name() const { return name_; }
  const std::string& Why() const { return why_; }

 private:
  int device_ = -1;
  std::string name_;
  std::string why_;
};
