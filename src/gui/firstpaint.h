// The moment a window has first been painted: work that the user need not
// wait for before the window shows can follow it, and start-up can be
// measured up to it.
#pragma once

#include <functional>

class QWidget;

// Runs `work` once, on the event loop, after `window`'s first paint has
// been handled.
void runAfterFirstPaint(QWidget* window, std::function<void()> work);

// A probe for start-up measurements: when FORMHAWK_REPORT_FIRST_PAINT is
// set, the first time the window has been painted its monotonic clock
// reading and size go to standard output as one line
//   first-paint NANOSECONDS WIDTH HEIGHT
// and, when the variable says "exit", the window is then closed as if its
// user had closed it. Without the variable nothing is watched.
void reportFirstPaint(QWidget* window);
