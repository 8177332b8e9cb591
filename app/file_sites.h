// Where the month view and the list browser make their file operations, as the failure
// report names them: one code segment per screen, offsets in the order the calls stand in it.
#pragma once

#include <cstdint>
#include <iterator>

#include "platform/dos_file.h"

enum FileSite : uint8_t {
  kSiteMonthOpen,
  kSiteMonthRewind,
  kSiteMonthEnd,
  kSiteMonthRead,
  kSiteMonthClose,
  kSiteBrowseOpen,
  kSiteBrowseEnd,
  kSiteBrowseSeek,
  kSiteBrowseRead,
  kSiteBrowseProbeSeek,
  kSiteBrowseProbeEnd,
  kSiteBrowseRewind,
  kSiteBrowseClose,
  kSiteCount
};

// Rows follow the order of FileSite.
inline constexpr CodeLocation kSiteLocations[] = {
    {0x0A47, 0x0136},  // month view: open before drawing a month
    {0x0A47, 0x0191},  // month view: back to record 0 for each day
    {0x0A47, 0x01B8},  // month view: end of the scan?
    {0x0A47, 0x01D2},  // month view: next record of the scan
    {0x0A47, 0x02E4},  // month view: close after the last day
    {0x0B1C, 0x00A3},  // list browser: open at its start
    {0x0B1C, 0x0175},  // list browser: does the row's record exist?
    {0x0B1C, 0x019E},  // list browser: to the row's record
    {0x0B1C, 0x01C0},  // list browser: the row's record
    {0x0B1C, 0x028A},  // list browser: to the place after the window
    {0x0B1C, 0x029D},  // list browser: does a record follow it?
    {0x0B1C, 0x035B},  // list browser: back to record 0 after a key
    {0x0B1C, 0x03F9},  // list browser: close on Enter or Escape
};
static_assert(std::size(kSiteLocations) == kSiteCount && DistinctLocations(kSiteLocations),
              "one row per site, each its own");

constexpr CodeLocation At(FileSite site) { return kSiteLocations[site]; }
