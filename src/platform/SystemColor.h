#pragma once

namespace qv {

// The named system colours the screens draw series, titles and states in. Each has a light and a
// dark shade; Theme::systemColor picks the one of an appearance.
enum class SystemColor { blue, green, orange, red, teal, pink, indigo, mint, purple };

} // namespace qv
