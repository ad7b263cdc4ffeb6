#pragma once
// The one-line comment on every hit.
#include <string>
#include <string_view>

void ShowCommentary(int blast, int fall, int headshots, int victim, int victimColour);
std::string RandomEnding();
void DrawCommentBox(int left);
void DrawShadowText(std::string_view text, int x, int colour);

// The words of one comment: what ShowCommentary draws, chosen apart from the drawing.
struct CommentWords {
  std::string verb;    // with its trailing blank
  std::string ending;  // with its leading blank, or only "."
};

// Verb and ending by the damage, replaced by the headshot words when there were direct hits.
// Draws the random endings of the heavy hits.
CommentWords ChooseCommentWords(int blast, int fall, int headshots);

struct Comment {
  bool suicide = false;  // the shooter destroyed its own tank: shooter + " suicided!"
  std::string shooter;   // the shooter's name
  std::string verb;
  std::string victim;  // the victim's name, or "itself"
  std::string ending;
  std::string Line() const;  // the whole line as it reads on the screen
};

// Everything the comment on victim says, for the current player's shot.
Comment ComposeComment(int blast, int fall, int headshots, int victim);
