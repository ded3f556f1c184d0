#pragma once
// The text of a rich-text (RTF) document as plain paragraphs, for showing a document when
// no program on the machine opens it.
#include <string>
#include <string_view>
#include <vector>

// The document's paragraphs in UTF-8, one per entry, without formatting: "\par" ends a
// paragraph, "\tab" becomes a blank, "\bullet" a bullet, "\'hh" and raw bytes from 0x80 up
// are read as windows-1252, "\uN" as the character N (skipping the \ucN replacement
// characters that follow it). Font and colour tables, style sheets, pictures and the other
// groups that hold no text ("{\*...}", "\info", ...) are left out. A paragraph indented
// with "\li" begins with two blanks; an empty entry follows a paragraph that has space
// after it ("\sa" of 100 twips or more), as a blank line stands for that space, and comes
// before a paragraph at the margin that follows indented ones. Text after
// the last "\par" is the last paragraph. Never fails: a malformed document gives what
// could be read.
std::vector<std::string> RtfParagraphs(std::string_view rtf);
