#pragma once

#include "tests/peer/SchoolStandIn.h"

// The demo server's schools: four provinces (the last "港澳台") with cities
// with and without counties, schools of the three stages in every county (or
// city without counties), four campus parts a school and a few photos at
// each school gate. Their pictures are drawn by the demo's Pictures under
// "/school/...".
namespace demo {

peer::SchoolData demoSchoolData();

}  // namespace demo
