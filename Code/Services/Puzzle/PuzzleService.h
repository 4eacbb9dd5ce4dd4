#pragma once
// PuzzleService: the puzzle being played and the game's rule book. At the end of the boot it loads
// today's puzzle (five attempts per run of the app, shared by every load, with pauses of 2, 4, 8, 16 and
// 32 s), restores the words already found in it and then follows the daily selection: a new day's
// puzzle is loaded and PuzzleChanged raised; a resume on the same day raises PuzzleDidNotChange.
// It judges submitted words, scores them, recognises pangrams and measures progress; accepted words are
// saved to the puzzle's found-words file (persistent data folder + "/found-words/<id>.json", a JSON
// array of strings, replaced atomically) before they count: a failed save changes nothing and reaches
// the caller of SubmitWord. The save runs on the file worker, so the frame loop never waits for the
// disk; a word submitted while the last one is being saved waits its turn, and is judged after it.
#include "Code/Services/PuzzleStorage/Library/Puzzle.h"
#include "Code/Services/ServiceSingleton.h"
#include "Engine/Core/AsyncSemaphore.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Code::Services::Puzzle {

using PuzzleStorage::Library::Puzzle;

class PuzzleService : public ServiceSingleton<PuzzleService> {
public:
    static constexpr int MaxRetries = 5;
    static constexpr size_t MinWordLength = 4;
    static constexpr int FourLetterScore = 1;
    static constexpr size_t PangramLetters = 7;
    static constexpr int PangramBonus = 7;

    PuzzleService();
    const ServiceTypes& DependsOn() const override { return _dependsOn; }
    Engine::Task<void> InitializeService() override;

    // Word rules
    // Judges the word and, when it is accepted, saves it, then counts and announces it; completes once
    // that is done, or fails with the save's error (nothing then counts).
    Engine::Task<void> SubmitWord(std::string word);
    bool IsPangram(const std::string& word) const;
    bool IsValidWord(const std::string& word) const;
    bool IsFoundWord(const std::string& word) const;
    int GetScoreForWord(const std::string& foundWord) const;
    float GetProgress() const;
    std::vector<std::string> GetRemainingWords() const;
    std::vector<std::string>& GetFoundWords() { return _foundWords; }
    const std::string& GetCenterCharacter() const { return _centerChar; }
    std::vector<std::string>& GetOuterCharacters(); // sorted in place, the service's own array
    std::vector<std::string> GetValidWords() const;
    int GetCurrentScore() const { return _currentScore; }
    int GetMaxScore() const { return _maxScore; }
    const Puzzle& GetPuzzle() const { return _puzzle; }

    // A word's points in the puzzle of these letters: 1 for four letters, else one a letter, and 7 more
    // for a pangram.
    static int ScoreWord(const std::string& word, const std::string& centerChar,
                         const std::vector<std::string>& outerChars);

    // Found words of any puzzle, or none.
    std::vector<std::string> GetFoundWordsForPuzzle(const std::string& puzzleId) const;
    // Deletes the found-words folder; the play state stays as it is.
    void ClearCache();
    // Makes puzzle the current one and rebuilds the play state from it and its found-words file.
    void LoadPuzzle(Puzzle puzzle);
    int GetRetryCount() const { return _retryCount; }

    // Today's puzzle was loaded and processed at the end of the boot.
    static inline Engine::Event<> Loaded;
    Engine::Event<> PuzzleChanged;
    Engine::Event<> PuzzleDidNotChange;
    Engine::Event<std::string> ValidWordSubmitted;
    Engine::Event<std::string> InvalidWordSubmitted;

protected:
    void OnDestroy() override;

private:
    static bool IsPangram(const std::string& word, const std::string& centerChar,
                          const std::vector<std::string>& outerChars);
    static std::vector<std::string> UniqueLetters(const std::string& word);

    Engine::Task<void> LoadCurrentPuzzle();
    void ProcessPuzzle();
    Engine::Task<void> OnPuzzleChanged();
    void OnPuzzleDidNotChange();
    std::string GetCachePath() const;
    bool HasFoundWords(const std::string& puzzleId) const;
    std::vector<std::string> LoadFoundWords(const std::string& puzzleId) const;
    Engine::Task<void> PersistFoundWords(const std::string& puzzleId,
                                         const std::vector<std::string>& foundWords);

    const ServiceTypes _dependsOn;
    std::vector<std::string> _foundWords;
    std::int32_t _maxScore = 0;
    std::int32_t _currentScore = 0;
    Puzzle _puzzle;
    std::vector<std::string> _validWords;
    std::string _centerChar;
    std::vector<std::string> _outerChars;
    std::int32_t _retryCount = 0;
    Engine::AsyncSemaphore _submitting{1}; // one word judged and saved at a time, in the order entered
    Engine::ListenerToken _selectionChangedListener = 0;
    Engine::ListenerToken _selectionDidNotChangeListener = 0;
};

} // namespace Code::Services::Puzzle
