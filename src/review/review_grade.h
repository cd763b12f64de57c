#pragma once
// How one attempt at a sentence went, as the schedule reads it: four grades,
// from forgotten to effortless, decided by one table of rules.

#include "record/practice_record.h"

#include <QString>

enum class ReviewGrade { Again, Hard, Good, Easy };

// Typed at this pace or faster, heard once, with nothing missed or helped,
// a sentence is "easy": about two letters a second while listening.
inline constexpr double kEasySecondsPerLetter = 0.5;

// The first rule of the table that holds:
//   left unfinished                              again
//   more than one miss per 20 letters             again
//   any miss, hint or word heard alone           hard
//   heard once and typed fast                    easy
//   otherwise                                    good
ReviewGrade GradeOf(const Attempt& attempt);

// "もう一度", "難しい", "良い", "簡単": how the Record pane names a grade.
QString GradeName(ReviewGrade grade);
