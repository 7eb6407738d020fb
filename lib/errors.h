// Error codes that reach the common error handler, one table for the whole system.
#pragma once

namespace cvx::err {

constexpr int kDeviceFault = 25;        // retried at once
constexpr int kOutOfPaper = 27;         // "Printer is not ready. ", retried after a key
constexpr int kBadFileNumber = 52;
constexpr int kFileNotFound = 53;
constexpr int kDeviceIo = 57;
constexpr int kDiskFull = 61;
constexpr int kBadRecordNumber = 63;
constexpr int kBadFileName = 64;
constexpr int kPermissionDenied = 70;   // file or lock held by another station
constexpr int kPathFileAccess = 75;     // also a file held by another station
constexpr int kPathNotFound = 76;
constexpr int kChainTargetMissing = 81;  // the program to chain to does not exist
constexpr int kDamagedFile = 82;         // a record file whose header or record numbers cannot be right
constexpr int kBadHandoff = 83;          // the context block handed over is missing or damaged

}  // namespace cvx::err
