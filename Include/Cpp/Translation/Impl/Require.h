#pragma once

#include "Include/Cpp/Conversion/Conversion.h"
#include "Include/Cpp/Errors/Require.h"

// The model's own checks, made of REQUIRE.

// The two checks of a link of at least 1 that an item is given: Exists, the
// project's answer for an owned item (true for a free one), then that the
// item does not link to itself. The condition texts are the caller's own.
#define REQUIRE_LINK(Link, OwnIDRef, Exists, ExistsText, SelfText, Function)                       \
  do {                                                                                             \
    REQUIRE(Exists, ExistsText, "Trying to set an invalid link. Link=" + IntToString(Link) + ".",  \
            Function);                                                                             \
    REQUIRE((Link) != (OwnIDRef), SelfText,                                                        \
            "Cannot link to itself. Link=" + IntToString(Link) + ".", Function);                   \
  } while (false)

// The check of an image number that an item is given: Exists is the
// project's answer for it.
#define REQUIRE_IMAGE(ImageID, Exists, ExistsText, Function)                                       \
  REQUIRE(Exists, ExistsText, "There is no image with ID='" + IntToString(ImageID) + "'.", Function)
