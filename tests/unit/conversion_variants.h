// Both variants of the conversions and the field scanner as types, for tests written once and run
// against each: fields/'s reference ones (ReferenceVariant) and the host's fast paths
// (FastVariant), which must give the same results.
#pragma once

#include <gtest/gtest.h>
#include <stdint.h>

#include "common/CountedString.h"
#include "fastfields/FieldScanner.h"
#include "fastfields/Float48Scaling.h"
#include "fastfields/Numbers.h"
#include "fields/FieldScanner.h"
#include "fields/Float48.h"
#include "fields/Numbers.h"

template <bool kFast>
struct Conversions {
  static void ParseInteger(const CountedString& text, int32_t& value, int16_t& error) {
    if constexpr (kFast) return FastFields::ParseInteger(text, value, error);
    Fields::ParseInteger(text, value, error);
  }
  static void ParseReal(const CountedString& text, Float48& value, int16_t& error) {
    if constexpr (kFast) return FastFields::ParseReal(text, value, error);
    Fields::ParseReal(text, value, error);
  }
  static void FormatInteger(int32_t value, int16_t width, CountedString& text) {
    if constexpr (kFast) return FastFields::FormatInteger(value, width, text);
    Fields::FormatInteger(value, width, text);
  }
  static void FormatReal(const Float48& value, int16_t width, int16_t decimals,
                         CountedString& text) {
    if constexpr (kFast) return FastFields::FormatReal(value, width, decimals, text);
    Fields::FormatReal(value, width, decimals, text);
  }
  static void AppendInteger(int32_t value, int16_t width, CountedString& text) {
    if constexpr (kFast) return FastFields::AppendInteger(value, width, text);
    Fields::AppendInteger(value, width, text);
  }
  static void AppendReal(const Float48& value, int16_t width, int16_t decimals,
                         CountedString& text) {
    if constexpr (kFast) return FastFields::AppendReal(value, width, decimals, text);
    Fields::AppendReal(value, width, decimals, text);
  }
  static void Float48Scale(Float48& value, int16_t n, bool& overflow) {
    if constexpr (kFast) return FastFields::Float48Scale(value, n, overflow);
    Fields::Float48Scale(value, n, overflow);
  }
  static bool FindField(const CountedString& line, int16_t& pos, int16_t& start, int16_t& count) {
    if constexpr (kFast) return FastFields::FindField(line, pos, start, count);
    return Fields::FindField(line, pos, start, count);
  }
  static void NextField(const CountedString& line, CountedString& word, int16_t& pos) {
    if constexpr (kFast) return FastFields::NextField(line, word, pos);
    Fields::NextField(line, word, pos);
  }
  static void GetIntField(const CountedString& line, int16_t& value, int16_t& pos) {
    if constexpr (kFast) return FastFields::GetIntField(line, value, pos);
    Fields::GetIntField(line, value, pos);
  }
  static void GetRealField(const CountedString& line, Float48& value, int16_t& pos) {
    if constexpr (kFast) return FastFields::GetRealField(line, value, pos);
    Fields::GetRealField(line, value, pos);
  }
};

// The two as types of their own, whose names the tests' names show.
struct ReferenceVariant : Conversions<false> {};
struct FastVariant : Conversions<true> {};
using BothVariants = ::testing::Types<ReferenceVariant, FastVariant>;
