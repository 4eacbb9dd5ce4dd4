/*
 * Loads the selected day's puzzle, derives the play state from it and judges the words the player
 * submits. LoadCurrentPuzzle only replaces _puzzle; ProcessPuzzle must follow, because it rebuilds
 * the letters, valid words, found words and both scores that the other methods read. The boot, a
 * changed selection and LoadPuzzle all end in that same rebuild. SubmitWord then adds to the state
 * one word at a time, writing the found-words file first. That file holds words only, so scores
 * are worked out again on each rebuild.
 */
#include "Code/Services/Puzzle/PuzzleService.h"

#include "Code/Services/PuzzleSelection/PuzzleSelectionService.h"
#include "Code/Services/PuzzleStorage/Library/PuzzleId.h"
#include "Code/Services/PuzzleStorage/PuzzleStorageService.h"
#include "Code/Util/JsonHelper.h"
#include "Code/Util/StringUtils.h"
#include "Engine/Core/Application.h"
#include "Engine/Core/DamagedFile.h"
#include "Engine/Core/Debug.h"
#include "Engine/Core/Detached.h"
#include "Engine/Core/Error.h"
#include "Engine/Core/Files.h"
#include "Engine/Core/Scheduler.h"

#include <algorithm>

namespace Code::Services::Puzzle {

using PuzzleSelection::PuzzleSelectionService;
using PuzzleStorage::PuzzleStorageService;
using PuzzleStorage::Library::PuzzleId;
using Util::JsonHelper;
using Util::StringUtils;

namespace {
bool Contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}
} // namespace

PuzzleService::PuzzleService()
    : _dependsOn(std::vector<ServiceType>{ServiceType::Of<PuzzleSelection::PuzzleSelectionService>(),
                                          ServiceType::Of<PuzzleStorage::PuzzleStorageService>()}) {}

Engine::Task<void> PuzzleService::InitializeService() {
    ReportProgress(0.1f, "loading today's puzzle...");
    co_await LoadCurrentPuzzle();
    ReportProgress(0.5f, "processing today's puzzle...");
    ProcessPuzzle();
    // Subscribing only after the first puzzle is processed keeps a selection change from starting
    // a second load while the first is still running. Loaded comes last, when the play state is
    // complete.
    auto* selection = PuzzleSelectionService::Instance();
    _selectionChangedListener =
        selection->SelectionChanged.Add([this] { Engine::RunDetached(*this, OnPuzzleChanged()); });
    _selectionDidNotChangeListener = selection->SelectionDidNotChange.Add([this] { OnPuzzleDidNotChange(); });
    Loaded.Invoke();
    ReportProgress(1, "puzzle loaded...");
}

void PuzzleService::OnDestroy() {
    // The selection service may already be gone at shutdown, and then there is nothing to
    // unsubscribe from.
    if (auto* selection = PuzzleSelectionService::Instance()) {
        selection->SelectionChanged.Remove(_selectionChangedListener);
        selection->SelectionDidNotChange.Remove(_selectionDidNotChangeListener);
    }
}

// --- loading --------------------------------------------------------------------------------------

Engine::Task<void> PuzzleService::LoadCurrentPuzzle() {
    bool loaded = false;
    // The attempts are shared by every load of this run: the count is never reset.
    while (_retryCount < MaxRetries && !loaded) {
        bool failed = false;
        try {
            std::string id = co_await PuzzleSelectionService::Instance()->GetCurrentPuzzleId();
            // The assignment happens only once the fetch succeeds, so a failed attempt leaves the
            // previous puzzle in place. The id is asked for again on every attempt.
            _puzzle = co_await PuzzleStorageService::Instance()->GetPuzzle(id);
            loaded = true;
        } catch (...) {
            // C++ does not allow co_await inside a handler, so the failure is only noted here and
            // the pause follows outside.
            failed = true;
        }
        if (failed) {
            ReportProgress(0.25f, "can't load, check your connection. (" + std::to_string(_retryCount + 1) +
                                      " / " + std::to_string(MaxRetries) + ")");
            // Raised before the pause is computed: the first failure makes the count 1 and the
            // pause (1 << 1) * 1000 = 2000 ms, the fifth makes it 5 and 32000 ms.
            ++_retryCount;
            auto pause = Engine::Delay((1 << _retryCount) * 1000); // 2, 4, 8, 16, 32 s
            co_await pause;
        }
    }
    if (!loaded)
        ReportError(std::make_exception_ptr(
            Engine::Error("Error loading today's puzzle, check your connection and try again.")));
}

Engine::Task<void> PuzzleService::OnPuzzleChanged() {
    try {
        co_await LoadCurrentPuzzle();
    } catch (...) {
        ReportError(std::current_exception());
    }
    // The play state is rebuilt before the event, so listeners that read it get the new puzzle's
    // letters, words and scores.
    ProcessPuzzle();
    InvokeReported(PuzzleChanged, {});
}

void PuzzleService::OnPuzzleDidNotChange() {
    InvokeReported(PuzzleDidNotChange, {});
}

// --- word rules -----------------------------------------------------------------------------------

int PuzzleService::ScoreWord(const std::string& word, const std::string& centerChar,
                             const std::vector<std::string>& outerChars) {
    // With the usual values "lane" scores 1, a five-letter word 5, and a seven-letter pangram 7 +
    // 7 = 14. The length is counted in bytes, so letters are taken to be one byte each.
    const auto n = static_cast<int>(word.size());
    int score = n == static_cast<int>(MinWordLength) ? FourLetterScore : n;
    if (IsPangram(word, centerChar, outerChars))
        score += PangramBonus;
    return score;
}

// Keeps each letter once, in order of first appearance: "banana" gives b, a, n.
std::vector<std::string> PuzzleService::UniqueLetters(const std::string& word) {
    std::vector<std::string> letters;
    for (char c : word) {
        std::string letter(1, c);
        if (!Contains(letters, letter))
            letters.push_back(std::move(letter));
    }
    return letters;
}

bool PuzzleService::IsPangram(const std::string& word, const std::string& centerChar,
                              const std::vector<std::string>& outerChars) {
    auto letters = UniqueLetters(word);
    // Seven distinct letters are needed and, below, each must belong to the puzzle. With six outer
    // letters and one center letter, that means every one of them is used; repeats do no harm.
    if (letters.size() < PangramLetters)
        return false;
    for (const auto& letter : letters)
        if (!Contains(outerChars, letter) && letter != centerChar)
            return false;
    return true;
}

bool PuzzleService::IsPangram(const std::string& word) const {
    return IsPangram(StringUtils::ToLower(word), _centerChar, _outerChars);
}

bool PuzzleService::IsValidWord(const std::string& word) const {
    // Only the input is lowered, so the puzzle's own words must already be in lower case to match.
    return Contains(_validWords, StringUtils::ToLower(word));
}

bool PuzzleService::IsFoundWord(const std::string& word) const {
    return Contains(_foundWords, StringUtils::ToLower(word));
}

// The word is taken by value because the coroutine can be suspended long after the caller's
// argument is gone.
Engine::Task<void> PuzzleService::SubmitWord(std::string input) {
    co_await _submitting.WaitAsync();
    // The destructor gives the turn back on every way out: a rejected word, the early return after
    // a puzzle change, or a failed save. Without that, later submissions would wait for good.
    struct Turn {
        Engine::AsyncSemaphore& Semaphore;
        ~Turn() { Semaphore.Release(); }
    } turn{_submitting};
    const std::string word = StringUtils::ToLower(input);
    // The first rule that fails picks the message, so a found word is reported as already found
    // before the center letter or the dictionary is looked at.
    if (word.size() < MinWordLength) {
        InvalidWordSubmitted.Invoke("Word should be longer than 3 letters.");
    } else if (Contains(_foundWords, word)) {
        InvalidWordSubmitted.Invoke("Already found.");
    } else if (word.find(_centerChar) == std::string::npos) {
        InvalidWordSubmitted.Invoke("Word should contain the letter in the center: " +
                                    StringUtils::ToUpper(_centerChar));
    } else if (Contains(_validWords, word)) {
        // The file holds the word before it counts: a save that fails leaves the play state as it was,
        // so the player can submit the word again.
        const std::string puzzleId = _puzzle.Id.value_or("");
        // A copy is extended, not _foundWords, which must stay unchanged until the save succeeds.
        // The copy lives in this coroutine's frame, so the reference PersistFoundWords takes stays
        // valid while it is awaited.
        std::vector<std::string> found = _foundWords;
        found.push_back(word);
        co_await PersistFoundWords(puzzleId, found);
        // Where the store keeps writes for later (the browser's), the word counts once it has them; a
        // failed flush is a failed save.
        co_await Engine::Files::WhenFlushed();
        // A new day's puzzle came in while it was saved: the word stays with its own puzzle's file.
        if (_puzzle.Id.value_or("") != puzzleId)
            co_return;
        _currentScore += ScoreWord(word, _centerChar, _outerChars);
        _foundWords.push_back(word);
        // Raised after score and list are updated, so a listener that reads them sees the new word
        // counted.
        ValidWordSubmitted.Invoke(word);
    } else {
        InvalidWordSubmitted.Invoke("Word does not exist in dictionary: " + word);
    }
}

int PuzzleService::GetScoreForWord(const std::string& foundWord) const {
    return ScoreWord(StringUtils::ToLower(foundWord), _centerChar, _outerChars);
}

float PuzzleService::GetProgress() const {
    // A puzzle without words has nothing to make progress in; 0 keeps the rank ladder sound.
    if (_maxScore == 0)
        return 0.0f;
    // Both sides become float first, since integer division would give 0 until the end: 30 of 120
    // points is 0.25.
    return static_cast<float>(_currentScore) / static_cast<float>(_maxScore);
}

// Keeps the order of the puzzle's valid words, which the hints in turn rely on.
std::vector<std::string> PuzzleService::GetRemainingWords() const {
    std::vector<std::string> remaining;
    for (const auto& w : _validWords)
        if (!Contains(_foundWords, w))
            remaining.push_back(w);
    return remaining;
}

std::vector<std::string>& PuzzleService::GetOuterCharacters() {
    // Reordering is harmless to the rules, because the pangram check only asks whether a letter is
    // in the list. The returned reference shows the next puzzle's letters after a rebuild.
    std::sort(_outerChars.begin(), _outerChars.end());
    return _outerChars;
}

std::vector<std::string> PuzzleService::GetValidWords() const {
    return _validWords;
}

// --- play state and found words -------------------------------------------------------------------

void PuzzleService::LoadPuzzle(Puzzle puzzle) {
    _puzzle = std::move(puzzle);
    ProcessPuzzle();
}

void PuzzleService::ProcessPuzzle() {
    std::vector<std::string> validWords;
    _foundWords = {};
    _currentScore = 0;
    const std::string id = _puzzle.Id.value_or("");
    // Scoring below uses these local letters, because _centerChar and _outerChars still hold the
    // previous puzzle's until the end of the method. A missing field counts as empty.
    const std::string center = _puzzle.CenterLetter.value_or("");
    const std::vector<std::string> outer = _puzzle.OuterLetters.value_or(std::vector<std::string>{});
    if (HasFoundWords(id)) {
        for (const auto& word : LoadFoundWords(id)) {
            int score = ScoreWord(word, center, outer);
            Engine::Debug::Log("adding found word: " + word + ", score: " + std::to_string(score));
            _foundWords.push_back(word);
            _currentScore += score;
        }
    }
    // The maximum adds up the same ScoreWord values that found words earn, so progress reaches 1
    // when every valid word is found. Valid words "lane" and "learn" make 1 + 5 = 6, and finding
    // "learn" alone gives 5 / 6.
    std::int32_t sum = 0;
    for (const auto& word : _puzzle.ValidWords.value_or(std::vector<std::string>{})) {
        sum += ScoreWord(word, center, outer);
        validWords.push_back(word);
    }
    _centerChar = center;
    _outerChars = outer;
    _validWords = std::move(validWords);
    _maxScore = sum;
}

std::string PuzzleService::GetCachePath() const {
    std::string path = Engine::Application::PersistentDataPath() + "/found-words";
    // Created on demand, so even a lookup brings the folder back after ClearCache.
    if (!Engine::Files::DirectoryExists(path))
        Engine::Files::CreateDirectory(path);
    return path;
}

bool PuzzleService::HasFoundWords(const std::string& puzzleId) const {
    // The name check comes first, so an id it refuses is never made part of a file path.
    return PuzzleId::IsPlainName(puzzleId) &&
           Engine::Files::Exists(GetCachePath() + "/" + puzzleId + ".json");
}

std::vector<std::string> PuzzleService::LoadFoundWords(const std::string& puzzleId) const {
    const std::string path = GetCachePath() + "/" + puzzleId + ".json";
    // Read outside the try: a read error goes to the caller, and only text that does not parse
    // gets the file set aside as damaged.
    auto text = Engine::Files::ReadAllText(path);
    try {
        // A file holding null counts as no words.
        return JsonHelper::FromJson<std::optional<std::vector<std::string>>>(text).value_or(
            std::vector<std::string>{});
    } catch (const std::exception& e) {
        // The day starts over empty; the words stay readable in the file set aside.
        Engine::DamagedFile::SetAside(path, std::string("not a list of words (") + e.what() + ")");
        return {};
    }
}

Engine::Task<void> PuzzleService::PersistFoundWords(const std::string& puzzleId,
                                                    const std::vector<std::string>& foundWords) {
    // The same name check as in HasFoundWords, so no file is written that could not be looked up
    // again.
    if (!PuzzleId::IsPlainName(puzzleId))
        co_return;
    // Replaced atomically: a kill during play leaves the old list or the new one, never a torn file
    // that would fail the next boot.
    co_await Engine::Files::WriteAllTextAsync(GetCachePath() + "/" + puzzleId + ".json",
                                              JsonHelper::ToJson(foundWords));
}

std::vector<std::string> PuzzleService::GetFoundWordsForPuzzle(const std::string& puzzleId) const {
    // Reads the file without touching the current play state, so it can be asked about any puzzle.
    if (HasFoundWords(puzzleId))
        return LoadFoundWords(puzzleId);
    return {};
}

void PuzzleService::ClearCache() {
    // The path is built here because GetCachePath would first create the folder that is about to
    // be deleted.
    Engine::Files::DeleteDirectory(Engine::Application::PersistentDataPath() + "/found-words");
}

} // namespace Code::Services::Puzzle
