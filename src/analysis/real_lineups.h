// Debian's DVB-C line-ups (dtv-scan-tables, both formats), imported, for the
// tests that run over every one of them. Defined in lineup_checks_test.cc.
#ifndef CHANTAB_ANALYSIS_REAL_LINEUPS_H_
#define CHANTAB_ANALYSIS_REAL_LINEUPS_H_

#include <string>
#include <vector>

namespace chantab::analysis {

struct RealLineup {
  std::string name;  // the scan table's file name, the same in both formats
  std::string path;
  std::string text;  // as import writes it
};

// Every DVB-C scan table, imported as `chantab-inspect import FILE` does,
// read once.
const std::vector<RealLineup>& RealLineups();

}  // namespace chantab::analysis

#endif  // CHANTAB_ANALYSIS_REAL_LINEUPS_H_
