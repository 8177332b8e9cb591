// A person as the outside formats carry one: UTF-8 texts and a birthday whose year may be
// unknown. The vCard and CSV readers and writers, and the sync, meet here.
#pragma once

#include <cstdint>
#include <string>

struct ContactFields {
  std::string firstName;  // UTF-8
  std::string lastName;
  std::string nickname;
  uint16_t day = 0;
  uint16_t month = 0;
  uint16_t year = 0;  // 0: unknown

  bool operator==(const ContactFields&) const = default;
};
