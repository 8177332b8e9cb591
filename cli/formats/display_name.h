// A person's name as the month view composes it, in UTF-8: first name, the nickname in
// double quotes, last name («Jan "Janek" Kowalski»).
#pragma once

#include <string>

#include "cli/formats/contact.h"
#include "record/record.h"

std::string DisplayName(const BirthdayRecord& record);
std::string DisplayName(const ContactFields& contact);
