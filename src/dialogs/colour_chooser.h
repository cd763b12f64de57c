#pragma once
// The colour chooser, asked through a seam that tests answer.

#include <QColor>

#include <functional>
#include <optional>

class QWidget;

// The chosen colour after OK, nothing after Cancel.
using ColourChooserHandler = std::function<std::optional<QColor>(QWidget* owner, QColor initial)>;

// Replaces the chooser (tests) and returns the handler it replaces; an empty
// handler brings the real chooser back.
ColourChooserHandler SetColourChooserHandler(ColourChooserHandler handler);

// Shows the chooser modally with `initial` chosen. The custom colours all
// start white on every call: they are not remembered from one call to the next.
std::optional<QColor> AskColour(QWidget* owner, QColor initial);
