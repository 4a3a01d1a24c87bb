/*
 * Keeps a disk in memory, on which a test can plan faults and read back what was asked. files_
 * leads from names to shared File objects, so two names can be hard links to one file, and a
 * handle keeps its file after the name is gone. Calls that take a Place first turn it into a full
 * name through NameAt, and several then run the plain call by name. Operations that can be made to
 * fail ask TakeFault, directly or through InjectedError or MayMove, before they change a file.
 * Holes are kept beside the data, whose bytes there are zeros.
 */
#include "fakes/memory_disk.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/put_back_at_end.h"

// Puts a new File under the name. Handles open on a file that had the name before keep that older
// one.
MemoryDisk::File& MemoryDisk::AddFile(const std::string& name, std::string data,
                                      uint16_t attributes) {
  auto file = std::make_shared<File>();
  file->data = std::move(data);
  file->attributes = attributes;
  file->time = Tick();
  files_[name] = file;
  return *file;
}

void MemoryDisk::AddDirectory(const std::string& name) {
  AddFile(name, "", kDirectory).directory = true;
}

void MemoryDisk::AddLink(const std::string& name, const std::string& target) {
  // The target is kept as a name and looked up at each use, so it may be added later or not at
  // all.
  AddFile(name, "", 0).linkTarget = target;
}

namespace {

// The bytes from `from` to `to` hold data now.
void FillHoles(MemoryDisk::File& file, int64_t from, int64_t to) {
  // A hole runs from its start up to, but not including, its end. One that sticks out of the
  // filled range is cut: filling 4 to 6 in a hole from 0 to 10 leaves 0 to 4 and 6 to 10.
  std::map<int64_t, int64_t> kept;
  for (auto [start, end] : file.holes) {
    if (end <= from || start >= to) {
      kept[start] = end;
      continue;
    }
    if (start < from) kept[start] = from;
    if (end > to) kept[to] = end;
  }
  file.holes = std::move(kept);
}

// The bytes from `from` to `to` are a hole, one with those next to it.
void AddHole(MemoryDisk::File& file, int64_t from, int64_t to) {
  if (from >= to) return;
  // Old holes are cleared from the range first, so that the new one overlaps none of them.
  FillHoles(file, from, to);
  file.holes[from] = to;
  // Holes that touch become one, 0 to 4 and 4 to 8 giving 0 to 8, so NextHole and NextData meet no
  // border inside a hole.
  std::map<int64_t, int64_t> joined;
  for (auto [start, end] : file.holes) {
    if (!joined.empty() && std::prev(joined.end())->second == start) {
      std::prev(joined.end())->second = end;
    } else {
      joined[start] = end;
    }
  }
  file.holes = std::move(joined);
}

}  // namespace

void MemoryDisk::MakeHole(const std::string& name, int64_t from, int64_t to) {
  // An unknown name throws here, and a link is not followed. The range must lie within the data,
  // since the fill below does not make the file longer.
  File& file = *files_.at(name);
  std::fill(file.data.begin() + from, file.data.begin() + to, '\0');
  AddHole(file, from, to);
}

// Handles from FindPlace stand for folders and have no File, so they are not counted; those from
// FindAt are.
int MemoryDisk::OpenHandles() const {
  return static_cast<int>(std::count_if(handles_.begin(), handles_.end(),
                                        [](const auto& entry) { return entry.second.file; }));
}

std::vector<std::string> MemoryDisk::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : files_) names.push_back(entry.first);
  return names;
}

MemoryDisk::~MemoryDisk() {
  // The put-back registered by GuardAttributesOf holds this disk's address, which must not be used
  // once the disk is gone.
  if (guarded_) ForgetPutBack();
}

// With a limit of 0, a transfer that meets this fault moves nothing and returns the error. The
// skip lets that many calls of the same kind pass first.
void MemoryDisk::FailOn(DiskOp op, int error, int skip) { faults_.push_back({op, error, 0, skip}); }

void MemoryDisk::OnCall(DiskOp op, std::function<void()> action, int skip) {
  callActions_.push_back({op, std::move(action), skip});
}

// The shortened call succeeds with limit bytes, and the next one of its kind moves none.
void MemoryDisk::CutShort(DiskOp op, size_t limit, int skip) {
  faults_.push_back({op, 0, limit, skip, true});
}

// Only the one call is shortened; the next goes on with the rest as usual.
void MemoryDisk::MoveInPart(DiskOp op, size_t limit, int skip) {
  faults_.push_back({op, 0, limit, skip});
}

// With moved at 0 the call returns EINTR alone. Otherwise it returns EINTR and also reports the
// bytes it moved before that.
void MemoryDisk::Interrupt(DiskOp op, size_t moved, int skip) {
  faults_.push_back({op, EINTR, moved, skip});
}

bool MemoryDisk::TakeFault(DiskOp op, Fault* fault) {
  // Actions run before the faults are searched, so an action may plan a fault that strikes this
  // very call. At most one action runs for a call.
  for (auto it = callActions_.begin(); it != callActions_.end(); ++it) {
    if (it->op != op) continue;
    if (it->skip > 0) {
      --it->skip;
      continue;
    }
    // The action is taken out of the list before it runs, because it may use the disk and change
    // callActions_, which would leave the iterator invalid.
    std::function<void()> action = std::move(it->action);
    callActions_.erase(it);
    action();
    break;
  }
  // Each fault passed over has its skip lowered, up to the one taken. With two read faults that
  // both skip 1, the first read passes, the second takes the first fault and the third takes the
  // other.
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if (it->op != op) continue;
    if (it->skip > 0) {
      --it->skip;
      continue;
    }
    *fault = *it;
    faults_.erase(it);
    return true;
  }
  return false;
}

int MemoryDisk::InjectedError(DiskOp op) {
  Fault fault;
  return TakeFault(op, &fault) ? fault.error : 0;
}

// Gives how many of count bytes a transfer may move. An error can come with a number above 0, so
// callers give up early only when the number is 0 as well.
size_t MemoryDisk::MayMove(DiskOp op, size_t count, int* error) {
  *error = 0;
  // This is the empty call that follows a cut one. It leaves the planned faults and actions for
  // later calls.
  if (cutShort_.erase(op) != 0) return 0;
  Fault fault;
  if (!TakeFault(op, &fault)) return count;
  *error = fault.error;
  // Only a cut that took something away is followed by an empty call: a limit of 50 on a call for
  // 20 moves all 20 and leaves nothing behind.
  if (fault.endsThere && fault.limit < count) cutShort_.insert(op);
  return std::min(count, fault.limit);
}

std::shared_ptr<MemoryDisk::File> MemoryDisk::Find(const std::string& name, Links links) const {
  auto it = files_.find(name);
  if (it == files_.end()) return nullptr;
  // Links are followed one step: a link to a link gives the second link itself, and a missing
  // target gives null.
  if (!it->second->linkTarget.empty() && links == Links::kFollow) {
    auto target = files_.find(it->second->linkTarget);
    return target == files_.end() ? nullptr : target->second;
  }
  return it->second;
}

MemoryDisk::Handle* MemoryDisk::Lookup(FileHandle file) {
  auto it = handles_.find(file);
  return it == handles_.end() ? nullptr : &it->second;
}

FileHandle MemoryDisk::NewHandle(std::shared_ptr<File> file, bool readable, bool writable) {
  FileHandle handle = nextHandle_++;
  handles_[handle] = Handle{std::move(file), 0, writable, readable, false, {}};
  return handle;
}

// Counts hard links only, since a symbolic link has a File of its own.
int MemoryDisk::NameCount(const std::shared_ptr<File>& file) const {
  return static_cast<int>(std::count_if(files_.begin(), files_.end(),
                                        [&](const auto& entry) { return entry.second == file; }));
}

namespace {
int SetWord(MemoryDisk::File& file, uint16_t attributes) {
  // Links, folders and special files keep their word, and the call still counts as a success.
  if (!file.linkTarget.empty() || file.directory || file.special) return 0;
  const uint16_t word = attributes & (kReadOnly | kHidden | kSystem | kArchive);
  // Setting an append-only file to the word it already has is allowed; only a real change is
  // refused.
  if (file.appendOnly && word != file.attributes) return EPERM;
  file.attributes = word;
  return 0;
}
}  // namespace

uint16_t MemoryDisk::ReadAttributes(const std::string& name, Links links) {
  NoteLookup("ReadAttributes", name);
  auto file = Find(name, links);
  // A missing file, a link not followed and a file with no attribute set all give 0, so the answer
  // does not tell them apart.
  if (!file || !file->linkTarget.empty()) return 0;
  return file->attributes;
}

void MemoryDisk::SetAttributes(const std::string& name, uint16_t attributes, Links links) {
  NoteLookup("SetAttributes", name);
  if (auto file = Find(name, links)) (void)SetWord(*file, attributes);
}

uint16_t MemoryDisk::ReadAttributesOf(FileHandle file) {
  Handle* h = Lookup(file);
  return h ? h->file->attributes : 0;
}

int MemoryDisk::SetAttributesOf(FileHandle file, uint16_t attributes) {
  Handle* h = Lookup(file);
  return h ? SetWord(*h->file, attributes) : EBADF;
}

void MemoryDisk::GuardAttributesOf(FileHandle handle) {
  // One file is guarded at a time, so the one before gets its attributes back before guarded_ is
  // overwritten.
  RestoreGuardedAttributes();
  Handle* h = Lookup(handle);
  if (!h || !h->file) return;
  auto file = h->file;
  if (!file->linkTarget.empty() || file->directory || file->special) return;
  // Holding the File and not its name lets the attributes be put back after a rename or a removal.
  guarded_ = file;
  guardedAttributes_ = file->attributes;
  PutBackAtEnd(PutBackGuarded, this);
}

void MemoryDisk::RestoreGuardedAttributes() {
  if (guarded_) PutBackNow();
}

void MemoryDisk::PutBackGuarded(void* disk) {
  auto* self = static_cast<MemoryDisk*>(disk);
  self->guarded_->attributes = self->guardedAttributes_;
  // An empty guarded_ means nothing waits to be put back, which the destructor and
  // RestoreGuardedAttributes rely on.
  self->guarded_.reset();
}

int MemoryDisk::Open(const std::string& name, OpenMode mode, Links links, FileHandle* handle) {
  NoteLookup("Open", name);
  // Noted before anything can fail, so refused openings are in the list too.
  openings_.emplace_back(name, mode);
  if (int error = InjectedError(DiskOp::kOpen)) return error;
  auto it = files_.find(name);
  if (it == files_.end()) return ENOENT;
  if (!it->second->linkTarget.empty() && links == Links::kDoNotFollow) return ELOOP;
  auto file = Find(name, links);
  // A name that exists can still lead nowhere, when it is a link whose target is missing.
  if (!file) return ENOENT;
  if (file->directory) return EISDIR;
  if (mode == OpenMode::kReadOnlyRegularFile && file->special) return EINVAL;
  bool readable = mode != OpenMode::kWriteOnly;
  bool writable = mode != OpenMode::kReadOnly && mode != OpenMode::kReadOnlyRegularFile;
  // A file that may not be written refuses the modes that write, except kReadWriteOrReadOnly,
  // which falls back to a handle for reading only.
  if (writable && (file->attributes & kReadOnly || file->appendOnly)) {
    if (mode != OpenMode::kReadWriteOrReadOnly) return file->appendOnly ? EPERM : EACCES;
    writable = false;
  }
  *handle = NewHandle(file, readable, writable);
  return 0;
}

int MemoryDisk::Create(const std::string& name, Links links, FileHandle* handle) {
  NoteLookup("Create", name);
  if (int error = InjectedError(DiskOp::kCreate)) return error;
  auto it = files_.find(name);
  if (it != files_.end()) {
    if (!it->second->linkTarget.empty() && links == Links::kDoNotFollow) return ELOOP;
    auto file = Find(name, links);
    if (!file) return ENOENT;
    if (file->directory) return EISDIR;
    if (file->attributes & kReadOnly) return EACCES;
    if (file->appendOnly) return EPERM;
    // The same File is emptied rather than replaced, so its other names and open handles see it
    // empty, and its attributes stay.
    file->data.clear();
    file->holes.clear();
    file->time = Tick();
    *handle = NewHandle(file, false, true);
    return 0;
  }
  AddFile(name, "", 0);
  *handle = NewHandle(files_[name], false, true);
  return 0;
}

int MemoryDisk::CreatePrivate(const Place& place, FileHandle* handle) {
  const std::string name = NameAt("CreatePrivate", place);
  if (int error = InjectedError(DiskOp::kCreate)) return error;
  // Whatever has the name stops the call, even a link that leads nowhere, so no existing file is
  // emptied.
  if (files_.count(name)) return EEXIST;
  AddFile(name, "", 0);
  *handle = NewHandle(files_[name], false, true);
  return 0;
}

int MemoryDisk::OpenOwnFile(const Place& place, FileHandle* handle) {
  const std::string name = NameAt("OpenOwnFile", place);
  if (int error = InjectedError(DiskOp::kOpen)) return error;
  auto it = files_.find(name);
  if (it == files_.end()) return ENOENT;
  const auto& file = it->second;
  if (!file->linkTarget.empty()) return ELOOP;
  if (file->directory) return EISDIR;
  // A second hard link is reason enough to refuse, as the file could then be reached under a name
  // other than this one.
  if (file->special || file->othersOwn || NameCount(file) != 1) return EPERM;
  if (file->attributes & kReadOnly) return EACCES;
  *handle = NewHandle(file, true, true);
  return 0;
}

// Transfers call this before they look up their handles, so refused ones are noted too, and the
// hook may change files or close handles with effect on the transfer in progress.
void MemoryDisk::NoteTransfer(DiskOp op, size_t asked) {
  transfers_.push_back({op, asked});
  if (onTransfer_) onTransfer_();
}

int MemoryDisk::Read(FileHandle file, void* buffer, size_t count, size_t* done) {
  *done = 0;
  NoteTransfer(DiskOp::kRead, count);
  Handle* h = Lookup(file);
  if (!h || !h->readable) return EBADF;
  readsAt_.emplace_back(h->position, count);
  int error;
  count = MayMove(DiskOp::kRead, count, &error);
  // An error with bytes allowed does not stop here: the bytes are moved, counted in done, and the
  // error is returned with them.
  if (error && count == 0) return error;
  int64_t size = static_cast<int64_t>(h->file->data.size());
  // At or past the end, done stays 0 with no error, which is how the end of the file shows. Short
  // of it the count is clipped: asking for 4 at position 8 of 10 bytes gives 2.
  if (h->position < size) {
    *done = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count), size - h->position));
    std::memcpy(buffer, h->file->data.data() + h->position, *done);
    h->position += static_cast<int64_t>(*done);
  }
  return error;
}

int MemoryDisk::Write(FileHandle file, const void* buffer, size_t count, size_t* done) {
  *done = 0;
  NoteTransfer(DiskOp::kWrite, count);
  Handle* h = Lookup(file);
  if (!h || !h->writable) return EBADF;
  int error;
  count = MayMove(DiskOp::kWrite, count, &error);
  if (error && count == 0) return error;
  // An appending handle goes to the end before each write, wherever it stood and whoever made the
  // file longer meanwhile.
  if (h->appending) h->position = static_cast<int64_t>(h->file->data.size());
  auto end = static_cast<size_t>(h->position) + count;
  // A gap before the position is filled with zeros that count as data, not as a hole: writing at 5
  // in a file of 3 bytes adds 2 zeros first.
  if (h->file->data.size() < end) h->file->data.resize(end, '\0');
  std::memcpy(h->file->data.data() + h->position, buffer, count);
  FillHoles(*h->file, h->position, static_cast<int64_t>(end));
  h->position += static_cast<int64_t>(count);
  h->file->time = Tick();
  *done = count;
  return error;
}

int MemoryDisk::CopyRange(FileHandle source, FileHandle destination, size_t count, size_t* done) {
  *done = 0;
  NoteTransfer(DiskOp::kCopy, count);
  Handle* from = Lookup(source);
  Handle* to = Lookup(destination);
  if (!from || !to || !from->readable || !to->writable) return EBADF;
  // The kernel takes no copy onto a file opened to append.
  if (to->appending) return EBADF;
  readsAt_.emplace_back(from->position, count);
  int error;
  count = MayMove(DiskOp::kCopy, count, &error);
  if (error && count == 0) return error;
  // Checked after the planned faults, so an error planned for a copy that moves nothing is
  // returned in place of EXDEV.
  if (!copiesInSystem_) return EXDEV;
  int64_t size = static_cast<int64_t>(from->file->data.size());
  if (from->position >= size || count == 0) return error;
  // Clipped to what the source holds before the ranges are compared, so bytes past its end cannot
  // count as an overlap.
  count =
      static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(count), size - from->position));
  auto length = static_cast<int64_t>(count);
  // The kernel will not copy a file onto an overlapping range of itself.
  if (from->file == to->file && from->position < to->position + length &&
      to->position < from->position + length) {
    // In one file, copying 4 bytes from 0 to 4 passes, since the ranges only touch; 5 bytes would
    // reach into the destination and are refused.
    return EINVAL;
  }
  auto end = static_cast<size_t>(to->position) + count;
  if (to->file->data.size() < end) to->file->data.resize(end, '\0');
  // The addresses are taken after the resize, which can move the bytes when both handles are on
  // the same file.
  std::memmove(to->file->data.data() + to->position, from->file->data.data() + from->position,
               count);
  // Written out, as a file system that shares no blocks does.
  FillHoles(*to->file, to->position, static_cast<int64_t>(end));
  from->position += length;
  to->position += length;
  to->file->time = Tick();
  ++copies_;
  *done = count;
  return error;
}

int MemoryDisk::Seek(FileHandle file, int64_t position) {
  Handle* h = Lookup(file);
  if (!h) return EBADF;
  if (int error = InjectedError(DiskOp::kSeek)) return error;
  if (position < 0) return EINVAL;
  // A position past the end is accepted and leaves the size alone until something is written or
  // Truncate is called.
  h->position = position;
  return 0;
}

int MemoryDisk::Position(FileHandle file, int64_t* position) {
  Handle* h = Lookup(file);
  if (!h) return EBADF;
  *position = h->position;
  return 0;
}

int MemoryDisk::Size(FileHandle file, int64_t* size) {
  Handle* h = Lookup(file);
  if (!h) return EBADF;
  if (int error = InjectedError(DiskOp::kSize)) return error;
  *size = static_cast<int64_t>(h->file->data.size());
  return 0;
}

// Makes the file end at the handle's position, which shortens or lengthens it, so callers seek
// first.
int MemoryDisk::Truncate(FileHandle file) {
  Handle* h = Lookup(file);
  if (!h) return EBADF;
  if (int error = InjectedError(DiskOp::kTruncate)) return error;
  if (!h->writable) return EBADF;
  if (h->file->appendOnly) return EPERM;
  // When the size is right already, nothing changes, not even the time.
  if (static_cast<int64_t>(h->file->data.size()) != h->position) {
    const auto oldSize = static_cast<int64_t>(h->file->data.size());
    h->file->data.resize(static_cast<size_t>(h->position), '\0');
    if (h->position > oldSize) {
      // The added bytes were never written, so they are a hole.
      AddHole(*h->file, oldSize, h->position);
    } else {
      // Holes are dropped from the part cut off, so none reaches past the end: a hole from 4 to 10
      // cut at 6 becomes 4 to 6.
      FillHoles(*h->file, h->position, oldSize);
    }
    h->file->time = Tick();
  }
  return 0;
}

int MemoryDisk::AskAboutHoles(FileHandle file, int64_t from, Handle** asked) {
  // Refused questions are counted too.
  ++holeQuestions_;
  Handle* h = Lookup(file);
  if (!h) return EBADF;
  if (!tellsHoles_ || h->file->special || from < 0) return EINVAL;
  *asked = h;
  return 0;
}

int MemoryDisk::NextData(FileHandle file, int64_t from, int64_t* data) {
  Handle* h = nullptr;
  if (int error = AskAboutHoles(file, from, &h)) return error;
  const auto size = static_cast<int64_t>(h->file->data.size());
  *data = from;
  // One pass is enough, because the holes come in order and never touch: from 2, a hole of 0 to 5
  // leads to 5, where data begins.
  for (auto [start, end] : h->file->holes) {
    if (start <= *data && *data < end) *data = end;
  }
  // Nothing but a hole is left up to the end, or from was already past it.
  if (*data >= size) return ENXIO;
  // The handle moves to the place found, as lseek does with SEEK_DATA, so callers that need the
  // old position must seek back.
  h->position = *data;
  return 0;
}

int MemoryDisk::NextHole(FileHandle file, int64_t from, int64_t* hole) {
  Handle* h = nullptr;
  if (int error = AskAboutHoles(file, from, &h)) return error;
  const auto size = static_cast<int64_t>(h->file->data.size());
  // No hole is reported from the end onwards, though the end itself serves as one for any position
  // before it.
  if (from >= size) return ENXIO;
  *hole = size;
  for (auto [start, end] : h->file->holes) {
    // The first hole that ends after from is the answer; when from lies inside it, the answer is
    // from itself.
    if (end > from) {
      *hole = std::max(start, from);
      break;
    }
  }
  h->position = *hole;
  return 0;
}

bool MemoryDisk::IsDevice(FileHandle file) {
  Handle* h = Lookup(file);
  return h && h->file->special;
}

bool MemoryDisk::MayHoldHoles(FileHandle file) {
  Handle* h = Lookup(file);
  // An unknown handle answers true, since holes cannot be ruled out for it.
  return !h || !h->file->holes.empty();
}

int MemoryDisk::ExtendTo(FileHandle file, int64_t size) {
  Handle* h = Lookup(file);
  if (!h) return EBADF;
  // The size asked for is noted even when the call then fails.
  extendedTo_.push_back(size);
  if (int error = InjectedError(DiskOp::kExtend)) return error;
  if (!h->writable) return EBADF;
  if (h->file->special) return EINVAL;
  const auto oldSize = static_cast<int64_t>(h->file->data.size());
  // The file is never made shorter, and the handle's position stays where it was.
  if (size > oldSize) {
    h->file->data.resize(static_cast<size_t>(size), '\0');
    AddHole(*h->file, oldSize, size);
    h->file->time = Tick();
  }
  return 0;
}

void MemoryDisk::ReserveRoom(FileHandle file, int64_t position, int64_t count) {
  // Only the request is noted; neither the size nor the holes change.
  if (Lookup(file)) reservations_.emplace_back(position, count);
}

int MemoryDisk::Sync(FileHandle file) {
  if (!Lookup(file)) return EBADF;
  if (int error = InjectedError(DiskOp::kSync)) return error;
  return 0;
}

int MemoryDisk::Close(FileHandle file) {
  Handle* h = Lookup(file);
  if (!h) return EBADF;
  // A file found without being opened, or a folder, holds nothing to lose.
  const bool opened = h->file && (h->readable || h->writable);
  // The handle is gone even when an error is returned below, so a failed Close must not be
  // repeated.
  handles_.erase(file);
  // A fault planned for kClose is left for a handle that was opened to read or write.
  if (!opened) return 0;
  if (int error = InjectedError(DiskOp::kClose)) return error;
  return 0;
}

int MemoryDisk::Remove(const std::string& name) {
  NoteLookup("Remove", name);
  if (int error = InjectedError(DiskOp::kRemove)) return error;
  auto it = files_.find(name);
  if (it == files_.end()) return ENOENT;
  if (it->second->appendOnly) return EPERM;
  // Only the name goes: other names and open handles keep the File, and removing a link leaves its
  // target.
  files_.erase(it);
  return 0;
}

int MemoryDisk::Rename(const std::string& from, const std::string& to) {
  NoteLookup("Rename", from);
  NoteLookup("Rename", to);
  if (int error = InjectedError(DiskOp::kRename)) return error;
  auto it = files_.find(from);
  if (it == files_.end()) return ENOENT;
  if (auto replaced = files_.find(to); replaced != files_.end() && replaced->second->appendOnly) {
    return EPERM;
  }
  // The pointer is copied before the entry is erased, which ends the iterator and might drop the
  // last hold on the File. It also makes a rename onto the same name come out unchanged.
  auto file = it->second;
  files_.erase(it);
  files_[to] = file;
  return 0;
}

int MemoryDisk::Link(const std::string& existing, const std::string& newName) {
  NoteLookup("Link", existing);
  NoteLookup("Link", newName);
  if (int error = InjectedError(DiskOp::kLink)) return error;
  auto it = files_.find(existing);
  if (it == files_.end()) return ENOENT;
  if (files_.count(newName)) return EEXIST;
  // The entry is shared as it is, so linking a symbolic link gives a second name for the link, not
  // for its target.
  files_[newName] = it->second;
  return 0;
}

FileTime MemoryDisk::ReadTime(FileHandle file) {
  Handle* h = Lookup(file);
  return h ? h->file->time : FileTime{};
}

int MemoryDisk::SetTimeOf(FileHandle file, const FileTime& time) {
  Handle* h = Lookup(file);
  if (!h) return EBADF;
  // A time that is not known leaves the file's own time in place and counts as success.
  if (!time.known) return 0;
  if (h->file->appendOnly) return EPERM;
  h->file->time = time;
  return 0;
}

void MemoryDisk::CopyPermissions(FileHandle from, FileHandle to) {
  Handle* source = Lookup(from);
  Handle* h = Lookup(to);
  if (!source || !h) return;
  h->file->othersPermissions = true;
  // The source is remembered by its bare address, which does not keep that File alive.
  h->file->permissionsFrom = source->file.get();
}

// ---- Names looked up once ----

void MemoryDisk::NoteLookup(const char* call, const std::string& name) {
  nameLookups_.push_back(std::string(call) + " " + name);
}

std::string MemoryDisk::NameAt(const char* call, const Place& place) {
  Handle* h = Lookup(place.folder);
  const std::string folder = h ? h->folder : "?";
  // Names in the current folder are stored without a "./", so the folder "." adds nothing, while
  // "out" and "a.txt" give "out/a.txt". A folder handle that is not open gives a name starting
  // with "?/".
  std::string name = folder == "." ? place.name : folder + "/" + place.name;
  NoteLookup(call, name);
  return name;
}

bool MemoryDisk::LinkOfAnotherUser(const std::string& name) const {
  auto it = files_.find(name);
  return it != files_.end() && !it->second->linkTarget.empty() && it->second->othersOwn;
}

int MemoryDisk::FindPlace(const std::string& path, Place* place) {
  NoteLookup("FindPlace", path);
  // The last slash divides folder from name: "a/b/c.txt" gives "a/b" and "c.txt". With no slash
  // the folder is ".", and whether the folder exists is not checked.
  const size_t slash = path.rfind('/');
  FileHandle folder = nextHandle_++;
  handles_[folder] = Handle{
      nullptr, 0, false, false, false, slash == std::string::npos ? "." : path.substr(0, slash)};
  *place = Place{folder, slash == std::string::npos ? path : path.substr(slash + 1)};
  return 0;
}

FolderJudgement MemoryDisk::JudgeFolder(FileHandle folder) {
  Handle* h = Lookup(folder);
  if (!h) return {FolderWriters::kOthers, "it cannot be examined"};
  // An entry for this very folder goes before folderWriters_, which holds for the folders without
  // one.
  auto it = writersOfFolder_.find(h->folder);
  const FolderWriters writers = it == writersOfFolder_.end() ? folderWriters_ : it->second;
  switch (writers) {
    case FolderWriters::kOthers: return {writers, "other users may write it, and it is not sticky"};
    case FolderWriters::kGroup: return {writers, "its group may write it"};
    default: return {writers, ""};
  }
}

int MemoryDisk::OpenAt(const Place& place, OpenMode mode, FileHandle* handle) {
  const std::string name = NameAt("OpenAt", place);
  // Refused before Open runs, so no opening is noted and a fault planned for kOpen stays for a
  // later call.
  if (LinkOfAnotherUser(name)) return kLinkOfAnotherUser;
  return Unnoted([&] { return Open(name, mode, Links::kFollow, handle); });
}

int MemoryDisk::FindAt(const Place& place, FileHandle* found) {
  const std::string name = NameAt("FindAt", place);
  if (LinkOfAnotherUser(name)) return kLinkOfAnotherUser;
  // The handle can neither read nor write, but it holds the File, so a later Reopen can tell
  // whether the name still leads to it.
  auto file = Find(name, Links::kFollow);
  if (!file) return ENOENT;
  *found = NewHandle(file, false, false);
  return 0;
}

int MemoryDisk::Reopen(FileHandle file, const Place& place, OpenMode mode, FileHandle* again) {
  Handle* held = Lookup(file);
  if (!held || !held->file) return EBADF;
  if (int error = InjectedError(DiskOp::kOpen)) return error;
  // The held File itself is opened, whatever its name leads to by now. With reopenByName_ the name
  // is looked up again, and another file found there gives kNotTheSameFile.
  std::shared_ptr<File> opened = held->file;
  if (reopenByName_) opened = Find(NameAt("Reopen", place), Links::kFollow);
  if (!opened) return ENOENT;
  if (opened != held->file) return kNotTheSameFile;
  if (opened->directory) return EISDIR;
  const bool writable = mode != OpenMode::kReadOnly && mode != OpenMode::kReadOnlyRegularFile;
  if (writable && opened->attributes & kReadOnly) return EACCES;
  // An append-only file can be written through a handle that appends, and in no other mode.
  if (writable && opened->appendOnly && mode != OpenMode::kAppending) return EPERM;
  *again =
      NewHandle(opened, mode != OpenMode::kWriteOnly && mode != OpenMode::kAppending, writable);
  // NewHandle makes handles that do not append, so this is set afterwards. The handle passed in
  // stays open, with its own position.
  handles_[*again].appending = mode == OpenMode::kAppending;
  return 0;
}

int MemoryDisk::CreateAt(const Place& place, FileHandle* handle) {
  const std::string name = NameAt("CreateAt", place);
  if (LinkOfAnotherUser(name)) return kLinkOfAnotherUser;
  return Unnoted([&] { return Create(name, Links::kFollow, handle); });
}

PlaceFacts MemoryDisk::Examine(const Place& place) {
  // Links are not followed, so the facts are those of the link. A missing name gives the facts as
  // they are by default.
  auto it = files_.find(NameAt("Examine", place));
  PlaceFacts facts;
  if (it == files_.end()) return facts;
  const File& file = *it->second;
  using Kind = PlaceFacts::Kind;
  facts.kind = !file.linkTarget.empty() ? Kind::kLink
               : file.directory         ? Kind::kFolder
               : file.special           ? Kind::kPipe
                                        : Kind::kRegular;
  facts.othersOwn = file.othersOwn;
  facts.owner = file.othersOwn ? "nobody (65534)" : "ana (1000)";
  facts.names = NameCount(it->second);
  // The File's address is the same under all its hard links and matches what IdentityOf gives for
  // a handle on it. Folders carry a 2 there in place of the 1, so the two kinds never compare as
  // the same.
  facts.identity = FileIdentity{true, 1, reinterpret_cast<uint64_t>(it->second.get())};
  return facts;
}

// ---- Files that another user cannot turn against the job ----

int MemoryDisk::Duplicate(FileHandle file, FileHandle* copy) {
  Handle* h = Lookup(file);
  if (!h) return EBADF;
  // Both handles share the File, but each has its own position from here on, starting where the
  // first one stood.
  Handle second = *h;
  *copy = nextHandle_++;
  handles_[*copy] = std::move(second);
  return 0;
}

bool MemoryDisk::NameIsFile(const Place& place, FileHandle file) {
  Handle* h = Lookup(file);
  auto it = files_.find(NameAt("NameIsFile", place));
  // A folder's handle has a null file, so the comparison fails before its fields are used. A
  // second hard link also makes the answer false.
  return h && it != files_.end() && it->second == h->file && h->file->linkTarget.empty() &&
         !h->file->special && NameCount(h->file) == 1;
}

int MemoryDisk::RenameOpen(FileHandle file, const Place& from, const Place& to, FileHandle*) {
  if (!Lookup(file)) return EBADF;
  const std::string fromName = NameAt("RenameOpen", from);
  const std::string toName = NameAt("RenameOpen", to);
  return Unnoted([&] { return Rename(fromName, toName); });
}

int MemoryDisk::LinkOpen(FileHandle file, const Place& place) {
  Handle* h = Lookup(file);
  if (!h || !h->file) return EBADF;
  const std::string name = NameAt("LinkOpen", place);
  if (int error = InjectedError(DiskOp::kLink)) return error;
  if (files_.count(name)) return EEXIST;
  // The new name gets the held File itself, even if its old name is gone or leads elsewhere.
  files_[name] = h->file;
  return 0;
}

int MemoryDisk::RemoveOpen(FileHandle file, const Place& place) {
  if (!Lookup(file)) return EBADF;
  const std::string name = NameAt("RemoveOpen", place);
  return Unnoted([&] { return Remove(name); });
}

void MemoryDisk::MakePrivate(FileHandle file) {
  if (Handle* h = Lookup(file)) h->file->othersPermissions = false;
}

FileIdentity MemoryDisk::IdentityOf(FileHandle file) {
  Handle* h = Lookup(file);
  if (!h) return {};
  // A folder is known by its name.
  if (!h->file) return FileIdentity{true, 2, std::hash<std::string>{}(h->folder)};
  return FileIdentity{true, 1, reinterpret_cast<uint64_t>(h->file.get())};
}

// ---- A settings file of the user's own ----

int MemoryDisk::OpenSettingsFile(const std::string& name, FileHandle* handle, std::string* why) {
  // Looked up without following, so a link of another user is refused here by its own owner, with
  // the reason in why. A link of the user's own goes on to Open, which returns ELOOP and leaves
  // why untouched.
  auto file = Find(name, Links::kDoNotFollow);
  if (file && file->othersOwn && !file->directory && !file->special) {
    *why = "belongs to another user";
    return EPERM;
  }
  return Open(name, OpenMode::kReadOnlyRegularFile, Links::kDoNotFollow, handle);
}
