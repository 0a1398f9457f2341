#pragma once
// The options that pick a part of a moving picture and say how it is played:
// --frames, --start, --duration, --speed, --loop.
#include <span>
#include <string>

#include "cli/command_line.h"
#include "cli/convert_options.h"

// Their names, each taking a value.
std::span<const KnownOption> MotionKnownOptions();

// "" when they are good (or absent), else a one-line message. A build that
// reads no moving pictures refuses each of them.
std::string ReadMotionOptions(const ParsedArguments& parsed, MotionOptions& motion);

// Whether `frame`, shown at `time` seconds, is in the part asked for;
// `past` set when every later frame is past it.
bool FrameIsAsked(const MotionOptions& motion, long long frame, double time, bool& past);
