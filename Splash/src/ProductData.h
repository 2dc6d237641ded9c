#pragma once

#include <array>

// Facts of the product shown on the splash panel and in the about dialog.
namespace Vistrel::View::Dialogs::ProductData {

/// Fixed when the program is built, not read from version control.
constexpr int revision = 1842;
constexpr const char* revisionSuffix = "";
constexpr const char* noticeOfRights = "\u00a9 2019\u20132026 Orvane. All rights reserved.";

constexpr std::array<const char*, 14> teamNames {
    "Ada Brennick",
    "Bo Castellan",
    "Cyra Dunmore",
    "Dario Elvey",
    "Elin Farrow",
    "Felix Gantry",
    "Greta Hollis",
    "Hugo Ivers",
    "Iris Jansky",
    "Jonas Kettle",
    "Kaia Lorne",
    "Lio Marsh",
    "Mina Norrell",
    "Nils Oakden",
};

} // namespace Vistrel::View::Dialogs::ProductData
