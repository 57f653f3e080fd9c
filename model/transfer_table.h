#pragma once
// Surface transfer table: the dimensionless profile values U(z)/u* (momentum)
// and the matching scalar value, tabulated over the bulk Richardson number and
// ln(z/z0), read from "EIN/qurel.tab" and interpolated bilinearly.
//
// Use:
//     s.transfer.rib = (z + z0) * z * n2 / (speed * speed + 1.0e-15f);
//     s.transfer.lnz = std::log((z + z0) / z0);
//     float fm, fh;
//     surface_table_lookup(s, fm, fh);   // ustar = speed / fm (caller's floor)
//
// fh is already divided by the ratio K_h/K_m = 1.35; it comes from the scalar
// table only for a negative (unclamped) rib, otherwise it is fm / 1.35.
#include <string>

#include "model/state.h"

namespace zephlo {

// The table block (SurfaceTransferTable, member s.transfer of ModelState) is
// declared in model/state.h next to the other shared storage.

// Path of the table below the working folder.
inline constexpr const char* kTransferTablePath = "EIN/qurel.tab";

// Reads the 30 list-directed statements of a table file into t (momentum
// columns 1..7 as two statements each, the scalar table likewise, the Ri_B
// axis, the ln(z/z0) axis). Throws FileError naming file, line and what was
// expected; a missing file is an error.
void read_transfer_table(SurfaceTransferTable& t, const std::string& path);

// read_transfer_table(ModelState&) is declared in model/routines.h: it reads
// kTransferTablePath into s.transfer.

// Lookup with the inputs t.rib and t.lnz set by the caller. The inputs are
// clamped to -5.5 <= rib <= 3.0 and lnz <= 17.0 (no lower bound on lnz).
void surface_table_lookup(const SurfaceTransferTable& t, float& f_m, float& f_h);
inline void surface_table_lookup(const ModelState& s, float& f_m, float& f_h) {
    surface_table_lookup(s.transfer, f_m, f_h);
}

}  // namespace zephlo
