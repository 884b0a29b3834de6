#pragma once

namespace IPGen {

// A batch command drives the core's dialog exactly as a user would (created,
// shown, confirmed), but nobody looks at it: this makes the application draw
// nothing. It picks the "minimal" platform (no font configuration is loaded;
// "offscreen" if minimal is missing) and, once the application exists, keeps
// every window off the screen and drops the requests to repaint them, so no
// widget is ever painted. Widgets keep their state, visibility, geometry and
// events; QWidget::grab() still renders on demand. Call before the
// application is constructed.
void renderNothingInBatch();

// Batch runs use the offscreen platform, whose notes on what it cannot do
// (no runtime directory, no size hints) say nothing about the work: this drops
// exactly those and passes every other Qt message on. Call before the
// application exists.
void quietOffscreenNotes();

} // namespace IPGen
