// Error codes that reach the common error handler, one table for the whole system.
#pragma once

#include "platform/files.h"

namespace cvx::err {

constexpr int kDeviceFault = 25;        // retried at once
constexpr int kOutOfPaper = 27;         // "Printer is not ready. ", retried after a key
constexpr int kBadFileNumber = 52;
constexpr int kFileNotFound = 53;
constexpr int kDeviceIo = 57;
constexpr int kDiskFull = 61;
constexpr int kBadRecordNumber = 63;    // a record number or count the file format cannot hold
constexpr int kBadFileName = 64;
constexpr int kPermissionDenied = 70;   // file or lock held by another station
constexpr int kPathFileAccess = 75;     // also a file held by another station
constexpr int kPathNotFound = 76;
constexpr int kChainTargetMissing = 81;  // the program to chain to does not exist
constexpr int kDamagedFile = 82;         // a record file whose header or record numbers cannot be right
constexpr int kBadHandoff = 83;          // the context block handed over is missing or damaged

// What was being done when the platform refused: a held file is 75 on an open, 70 otherwise.
enum class Action { Open, Lock, Write, Read, Other };

// The one mapping of platform failures onto the table (0 for Ok).
constexpr int code_for(FsStatus s, Action a) {
  switch (s) {
    case FsStatus::Ok: return 0;
    case FsStatus::InUse: return a == Action::Open ? kPathFileAccess : kPermissionDenied;
    case FsStatus::NotFound: return kFileNotFound;
    case FsStatus::PathNotFound: return kPathNotFound;
    case FsStatus::DiskFull: return kDiskFull;
    case FsStatus::BadName: return kBadFileName;
    case FsStatus::Io: return kDeviceIo;
    case FsStatus::NotReady: return kOutOfPaper;
  }
  return kDeviceIo;
}

}  // namespace cvx::err
