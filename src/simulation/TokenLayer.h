#pragma once
// The tokens of one run as plain data: every token ever created in the run (removed ones stay,
// hidden), indexed by the element they stand on so that the occupancy queries of the token rules
// never scan all tokens. The run thread is the only writer; a view reads the layer (under
// LockForReading) and learns which tokens changed since its last paint from TakeChanges.
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/Colour.h"
#include "model/Net.h"

namespace kaldo {

inline constexpr std::string_view kTokenNamePrefix = "Fishka";
inline constexpr Colour kTokenDefaultBrush = 16711680;  // blue
inline constexpr Colour kTokenDefaultLinia = 0;         // black

// One token. Field defaults are the declared ones; CreateToken sets the creation values.
struct TFishkaImage {
  std::string NamePosicii;  // element the token stands on
  int Zadergka = -1;        // turns waited before the current transition
  int Znashenie = -1;       // output wished at the next transition; 0 or less = none
  int SumZader = 0;         // all turns waited
  int NomerCompon = 0;      // token number
  std::string AdressExit;   // where the token was created
  std::string SizeFishka;   // size value handled by procedures (not the drawn size)
  Colour ColorBrush = kTokenDefaultBrush;
  Colour ColorLinia = kTokenDefaultLinia;
  int TaktProc = 0;         // takt of the token's last move

  std::vector<std::string> Atrib;  // KolAtribFishki + 1 values, indexed from 0
  std::string Name;                // "Fishka" + number
  int Tag = 0;                     // equals the number
  bool Visible = true;
  int Left = 0;  // top-left corner of the drawn circle, in working area content coordinates
  int Top = 0;
};

// How new tokens look; taken from the settings when the run starts (they cannot change while a
// run lasts, the settings dialog being unreachable then).
struct TokenStyle {
  int size = 15;  // SizeFishka_Default
  Colour brush = kTokenDefaultBrush;
  Colour linia = kTokenDefaultLinia;
  bool showNumber = false;  // Start_TextFishki
};

// Where a queue position's counter picture goes: near the element's lower right corner.
TPoint QueueCounterPlace(const TimageS& element, int tokenSize);

// Top-left corner of a token centred on the element.
TPoint TokenPlaceOn(const TimageS& element, int tokenSize);

class TokenLayer {
 public:
  explicit TokenLayer(TokenStyle style = {});
  TokenLayer(const TokenLayer&) = delete;
  TokenLayer& operator=(const TokenLayer&) = delete;

  const TokenStyle& Style() const { return style_; }

  // Tokens created so far in this run; token k (1-based) is Token(k).
  int TokenCount() const { return static_cast<int>(tokens_.size()); }
  // Number of visible tokens (tokens not removed).
  int VisibleCount() const { return visibleCount_; }
  // The lowest number above `after` of a visible token, 0 for none. Removed tokens stay in the
  // layer for the whole run, so walking every number each takt would grow with the run.
  int NextVisibleToken(int after) const;

  // The token numbered k, or null when 1 <= k <= TokenCount does not hold.
  const TFishkaImage* Token(int k) const;

  // CreateToken: a new visible token centred on (x, y), standing on the element; returns its
  // number. Its Atrib is left empty for the creator to fill.
  int CreateToken(int x, int y, const std::string& elementName);

  // FindToken: the number of the token of that name, 0 for none.
  int FindToken(std::string_view tokenName) const;

  // PlaceToken: only when the element is visible and the token is visible, the token is centred
  // on the element and stands on it.
  void PlaceToken(const TimageS* element, int tokenNumber);

  // HideToken: the token becomes invisible for good.
  void HideToken(int tokenNumber);

  // Field writes of the token rules go through Edit, so that a view sees every change and
  // never reads a half-written token. Keep the writer only for the write itself.
  class Writer {
   public:
    Writer(std::unique_lock<std::mutex> lock, TFishkaImage* token)
        : lock_(std::move(lock)), token_(token) {}
    TFishkaImage* operator->() const { return token_; }
    TFishkaImage& operator*() const { return *token_; }
   private:
    std::unique_lock<std::mutex> lock_;
    TFishkaImage* token_;
  };
  Writer Edit(int tokenNumber);  // the token must exist

  // LastTokenAt: the highest-numbered visible token on the element, 0 for none.
  int LastTokenAt(std::string_view elementName) const;
  // The lowest-numbered visible token on the element with Zadergka <= 0, 0 for none.
  int ReadyTokenNumberAt(std::string_view elementName) const;
  // ReadyTokenAt as the rules use it: its name, or "-1".
  std::string ReadyTokenAt(std::string_view elementName) const;
  // Number of visible tokens standing on the element.
  int CountAt(std::string_view elementName) const;

  // IsOccupied(E, t): E's TaktProc is t (once any token exists), or a visible token stands on a
  // non-queue E, or E is a transition and any visible token exists.
  bool IsOccupied(const TimageS& element, int takt) const;
  // IsOccupied without the TaktProc rule.
  bool IsOccupiedByTokens(const TimageS& element) const;

  // EndRunView's token steps: every token loses its element and is released; TokenCount is 0.
  void ReleaseAll();

  // For views: hold this lock while reading tokens from another thread.
  std::unique_lock<std::mutex> LockForReading() const { return std::unique_lock(mutex_); }
  // Numbers of the tokens created or changed since the last call, ascending, each once; a view
  // redraws only these. Also true on the first call after ReleaseAll (see Released).
  std::vector<int> TakeChanges();
  // Rises with every change; equal values mean nothing changed in between.
  std::uint64_t ChangeSerial() const { return changeSerial_; }
  // True once ReleaseAll has run, until the next TakeChanges.
  bool Released() const { return released_; }

  static std::string NameOf(int tokenNumber);

 private:
  void MarkChanged(int tokenNumber);
  void Unindex(const TFishkaImage& token);
  void Index(const TFishkaImage& token);

  TokenStyle style_;
  std::vector<TFishkaImage> tokens_;
  std::map<std::string, std::set<int>, std::less<>> visibleAt_;  // element name -> token numbers
  std::set<int> visibleNumbers_;
  int visibleCount_ = 0;
  std::vector<int> changed_;
  std::vector<std::uint8_t> changedFlag_;
  bool released_ = false;
  std::uint64_t changeSerial_ = 0;
  mutable std::mutex mutex_;
};

}  // namespace kaldo
