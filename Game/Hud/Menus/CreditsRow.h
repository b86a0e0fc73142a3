#pragma once
// One row of the credits: the texts started under one column count, side by side.
#include <cstdint>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "Framework/Code/Common/Graphics/TextLayout.h"

namespace qrn {

struct CreditsRow
{
    // Whether a text laid out for that many columns goes beside this row's texts.
    bool Accepts(int32_t columnCount) const;

    int32_t columns = 1;
    std::vector<boost::intrusive_ptr<TextLayout>> items; // at most columns
    float y = 0.0f;                                      // top, in text coordinates
    float height = 0.0f;                                 // the tallest text, at least one line of its font
};

} // namespace qrn
