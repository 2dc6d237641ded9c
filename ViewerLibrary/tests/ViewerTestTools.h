#pragma once

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

/// Writes `picture` as "<name>.png" into the grab folder of the build
/// (OV_VIEWER_GRAB_DIR) and compares it with "<name>.png" of the reference
/// folder (OV_VIEWER_REFERENCE_DIR): the sizes must agree and at most
/// `maxDifferingFraction` of the pixels may differ by more than
/// `tolerance` in a channel. Without a reference the grab is written and
/// the comparison fails, naming the file to copy.
::testing::AssertionResult matchesReference(
    const QString& name, const QImage& picture, int tolerance, double maxDifferingFraction);

/// How many Qt warnings so far said that a context or object was used from
/// a thread it does not belong to ("... in a different thread", "Current
/// thread is not the object's thread"): the hand-over of the view's context
/// must never cause one. Counted by the test program's message handler.
int threadAffinityWarnings();
/// Installs that message handler (the test environment does, once).
void countThreadAffinityWarnings();
