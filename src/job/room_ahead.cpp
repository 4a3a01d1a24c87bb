#include "job/room_ahead.h"

#include <algorithm>

RoomAhead RoomAheadOf(FileHandle destination, const Landing& landing, bool wanted) {
  // The old bytes have their room.
  return {.wanted = wanted && landing.placed,
          .destination = destination,
          .reservedTo = std::max(landing.at, landing.size)};
}

void MakeRoomFor(RoomAhead* room, int64_t at, int64_t step, int64_t left) {
  if (!room->wanted || at + std::min(left, step) <= room->reservedTo) return;
  // Never over a hole passed: that room would stay taken.
  room->reservedTo = std::max(room->reservedTo, at);
  const int64_t reserved = std::min(kRoomAhead, at + left - room->reservedTo);
  TheDisk().ReserveRoom(room->destination, room->reservedTo, reserved);
  room->reservedTo += reserved;
}
