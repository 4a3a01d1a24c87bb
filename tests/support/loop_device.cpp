#include "support/loop_device.h"

#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

LoopDevice::LoopDevice(const std::string& image) {
  const int control = open("/dev/loop-control", O_RDWR | O_CLOEXEC);
  const int backing = open(image.c_str(), O_RDWR | O_CLOEXEC);
  // Another process may take the free device first: a few tries.
  for (int tries = 0; control >= 0 && backing >= 0 && device_ < 0 && tries < 10; ++tries) {
    const int number = ioctl(control, LOOP_CTL_GET_FREE);
    if (number < 0) break;
    name_ = "/dev/loop" + std::to_string(number);
    device_ = open(name_.c_str(), O_RDWR | O_CLOEXEC);
    loop_config config{};
    config.fd = static_cast<uint32_t>(backing);
    // Detached as the last handle closes: this one, or the program's after it.
    config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
    if (device_ >= 0 && ioctl(device_, LOOP_CONFIGURE, &config) != 0) {
      why_ = std::strerror(errno);
      close(device_);
      device_ = -1;
    }
  }
  if (device_ < 0 && why_.empty()) why_ = control < 0 ? "no /dev/loop-control" : "no free device";
  if (device_ < 0) name_.clear();
  if (control >= 0) close(control);
  if (backing >= 0) close(backing);
}

LoopDevice::~LoopDevice() {
  if (device_ >= 0) close(device_);
}
