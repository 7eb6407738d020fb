// The system parameter file as the programs load it at start-up: the division table into the
// context block, the program's own list of distinct divisions, the fiscal-year records and the
// yearly sales-figure year codes, and the rewrite of the central-warehouse switch.
#pragma once

#include <string>
#include <vector>

namespace cvx {

class Run;
struct ContextBlock;

// True when one of the block's division_table entries 1..division_count has the division's code.
bool DivisionInTable(const ContextBlock& cb, const std::string& division);

// Reads the division records into the context block's division table (division_count and entries
// 1..count) and returns the distinct divisions, each the first list_width characters of its first
// entry, in ascending code order. An empty SYSPARAM gives a count of 0 and an empty list. More
// division records than the block can carry are cut to 34, with a message.
std::vector<std::string> LoadDivisionTable(Run& r, int file_number, size_t list_width);

// "000000" with characters 2y-1 and 2y the year code of fiscal year y (1 last, 2 current, 3 next)
// when that year is set up.
std::string LoadSalesYearCodes(Run& r, int file_number);

// The three fiscal-year records into the context block; a year the file does not hold is empty.
void LoadFiscalYearRecords(Run& r, int file_number);

// The central-warehouse switch, "Y" or "N"; empty when SYSPARAM is empty (not read).
std::string ReadCentralWarehouseFlag(Run& r, int file_number);

// Replaces byte 27 of record 2 and keeps the other 72 bytes; sets the context block's copy. Takes
// no lock: a caller that writes under the SYSPARAM lock opens and locks the number first. A number
// not open is opened for the write and closed again.
void WriteCentralWarehouseFlag(Run& r, int file_number, const std::string& flag);

// What the master program puts into a fresh block: the division table, the fiscal years, the
// switch (when the file holds it) and the year codes at the front of the sales-year labels.
void LoadSystemParameters(Run& r, int file_number);

}  // namespace cvx
