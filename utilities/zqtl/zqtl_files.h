// The utilities program's file numbers. The jobs of the menu open their files under these numbers
// (each open closes the number first); the removal of deleted items keeps a table of its own.
#pragma once

namespace cvx::zqtl {

inline constexpr int kIndexFile = 2;
inline constexpr int kOverflowFile = 3;  // INOVER, merged into INDEX before a job reads INDEX
inline constexpr int kInventoryFile = 4;
inline constexpr int kProductLineFile = 7;
inline constexpr int kCustomerFile = 11;
inline constexpr int kVendorFile = 12;
inline constexpr int kBillOfMaterialFile = 13;
inline constexpr int kBillOfMaterialWorkFile = 14;
inline constexpr int kSysparamFile = 22;
// Entries 2 and 3 open INVENTOR themselves under this number.
inline constexpr int kSwitchInventoryFile = 1;

// The rebuild of the removal of deleted items: the sources and their work copies.
namespace removal {
inline constexpr int kIndexFile = 1;
inline constexpr int kInventoryFile = 2;
inline constexpr int kIndexWorkFile = 3;
inline constexpr int kInventoryWorkFile = 4;
inline constexpr int kFirstSalesFile = 5;      // 5, 6, 7: INSALE of sales years 1, 2, 3
inline constexpr int kFirstSalesWorkFile = 8;  // 8, 9, 10: their work copies
inline constexpr int kBillOfMaterialFile = 13;
inline constexpr int kBillOfMaterialWorkFile = 14;
inline constexpr int kOverflowFile = 15;
inline constexpr int kReplacementFile = 16;  // the list of work copies being put in place
}  // namespace removal

}  // namespace cvx::zqtl
