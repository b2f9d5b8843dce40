// The system's one text type: a length byte and up to 255 CP866 bytes; positions are 1-based.
#pragma once

#include <stdint.h>

struct CountedString {
  uint8_t length;
  uint8_t chars[255];
};

// A constant text stored in exactly as many bytes as it needs. Literals are compiled with the
// CP866 execution character set, so "Вирус" here is already the bytes the screen shows.
template <unsigned N>
struct CountedText {
  uint8_t length;
  uint8_t chars[N];

  consteval CountedText(const char (&text)[N + 1]) : length(N), chars{} {
    for (unsigned i = 0; i < N; ++i) chars[i] = static_cast<uint8_t>(text[i]);
  }
};
template <unsigned M>
CountedText(const char (&)[M]) -> CountedText<M - 1>;

// Constant texts one after the other, each a length byte and its bytes, in exactly as many bytes
// as they need; the text after one starts right past its last byte.
template <unsigned N>
struct PackedTexts {
  uint8_t bytes[N];

  template <unsigned... M>
  consteval PackedTexts(const CountedText<M>&... texts) : bytes{} {
    unsigned at = 0;
    auto append = [this, &at](const auto& text) {
      bytes[at++] = text.length;
      for (uint8_t c : text.chars) bytes[at++] = c;
    };
    (append(texts), ...);
  }
};
template <unsigned... M>
PackedTexts(const CountedText<M>&...) -> PackedTexts<((M + 1) + ... + 0)>;

// Stores `count` bytes into `text`, keeping at most its capacity.
inline void AssignText(CountedString& text, const uint8_t* bytes, unsigned count) {
  if (count > 255) count = 255;
  text.length = static_cast<uint8_t>(count);
  for (unsigned i = 0; i < count; ++i) text.chars[i] = bytes[i];
}

template <unsigned N>
inline void AssignText(CountedString& text, const CountedText<N>& constant) {
  AssignText(text, constant.chars, constant.length);
}

// Appends one byte unless the text is full; returns whether it fitted.
inline bool AppendChar(CountedString& text, uint8_t c) {
  if (text.length == 255) return false;
  text.chars[text.length++] = c;
  return true;
}
