// Where the composite operations make their file operations, as the failure report names
// them: the store's own code segment, offsets in the order the calls stand in it.
#pragma once

#include <cstdint>
#include <iterator>

#include "platform/dos_file.h"

enum StoreSite : uint8_t {
  kSiteReadAtOpen,
  kSiteReadAtSeek,
  kSiteReadAtRead,
  kSiteReadAtClose,
  kSiteOverwriteOpen,
  kSiteOverwriteSeek,
  kSiteOverwriteWrite,
  kSiteOverwriteClose,
  kSiteAppendOpen,
  kSiteAppendSeek,
  kSiteAppendWrite,
  kSiteAppendClose,
  kSiteDeleteOpen,
  kSiteDeleteSeek,
  kSiteDeleteEnd,
  kSiteDeleteRead,
  kSiteDeleteWrite,
  kSiteDeleteTruncate,
  kSiteDeleteClose,
  kSiteDeleteSeekDown,
  kSiteDeleteSeekLast,
  kStoreSiteCount
};

// Rows follow the order of StoreSite.
inline constexpr CodeLocation kStoreSiteLocations[] = {
    {0x0C02, 0x0021},  // read record n: open
    {0x0C02, 0x0034},  //   to record n
    {0x0C02, 0x0047},  //   record n
    {0x0C02, 0x0056},  //   close
    {0x0C02, 0x0079},  // overwrite record n: open
    {0x0C02, 0x008C},  //   to record n
    {0x0C02, 0x009F},  //   record n
    {0x0C02, 0x00AE},  //   close
    {0x0C02, 0x00D1},  // append: open
    {0x0C02, 0x00F8},  //   to the first place past the end
    {0x0C02, 0x010B},  //   the new record
    {0x0C02, 0x011A},  //   close
    {0x0C02, 0x013D},  // delete record n: open
    {0x0C02, 0x015A},  //   to record j
    {0x0C02, 0x0169},  //   is there a record j?
    {0x0C02, 0x017C},  //   record j
    {0x0C02, 0x01A1},  //   record j at place j - 1
    {0x0C02, 0x01CE},  //   cut the file after the last kept record
    {0x0C02, 0x01DD},  //   close
    {0x0C02, 0x018F},  //   to place j - 1
    {0x0C02, 0x01BB},  //   to place j - 1 after the last move
};
static_assert(std::size(kStoreSiteLocations) == kStoreSiteCount &&
                  DistinctLocations(kStoreSiteLocations),
              "one row per site, each its own");

constexpr CodeLocation At(StoreSite site) { return kStoreSiteLocations[site]; }
