// Event_Names: events named in words, as project folders write them.
//
// A word is the event type ("create", "step", "collision", "keypress" ...),
// optionally followed by "_" and the event number in words: "step_end",
// "alarm_3", "keyboard_vk_left", "keypress_a", "other_room_start",
// "mouse_left_press", "collision_obj_wall" (the other object's name, which the
// caller resolves). Numbers may always be given in digits: "other_10".
#pragma once

#include <string>
#include <string_view>

struct REventWord {
    int type = -1;     // -1: the word names no event type
    std::string rest;  // the number part after "_", "" when none
};

// Splits a word into its type and number part; the longest type word wins.
REventWord SplitEventWord(std::string_view word);
// The type word of an event type 0..11 ("" for others).
const char* EventTypeWord(int type);
// The number of `rest` for an event of `type` (not collision): digits, or the
// type's number words. "" is 0. -1 when the word is unknown for the type.
int EventNumberOfWord(int type, std::string_view rest);
// The word of an event, the inverse of the two above: the number in words where
// the type has words for it, else in digits. Collision events take the other
// object's name.
std::string EventWord(int type, int number, const std::string& otherName = "");
// The key code of "vk_space", a letter ("a" or "A") or a digit; -1 when unknown.
int KeyCodeOfName(std::string_view name);
