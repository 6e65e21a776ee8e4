// A probe for start-up measurements: when FORMHAWK_REPORT_FIRST_PAINT is
// set, the first time a window has been painted its monotonic clock reading
// and size go to standard output as one line
//   first-paint NANOSECONDS WIDTH HEIGHT
// and, when the variable says "exit", the program then ends as if its user
// had closed it. Without the variable nothing is watched.
#pragma once

class QWidget;

void reportFirstPaint(QWidget* window);
