// File systems of a test's own: tmpfs mounts made in a mount namespace of
// the test process's own, so that nothing it mounts outlives it or is seen
// by the rest of the system, even when the test dies before unmounting.
#pragma once

#include <cstddef>
#include <string>

// Whether this process may mount: root, in a private mount namespace (made
// on the first call).
bool CanMount();
// A tmpfs of `bytes` at `directory` (created when missing); false on failure.
bool MountTmpfs(const std::string& directory, size_t bytes);
bool RemountReadOnly(const std::string& directory);
// An XFS made in the file `image` (`bytes` long, sparse) and mounted at
// `directory` through a loop device that goes with the mount; false, with
// the reason in `why`, when the tools or a loop device cannot be had.
bool MountXfsImage(const std::string& image, size_t bytes, const std::string& directory,
                   std::string* why);
void Unmount(const std::string& directory);
