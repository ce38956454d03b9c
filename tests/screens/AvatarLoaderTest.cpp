// The avatar loader against the fake service's avatar images: fetch order, decoding, the
// cache and the hand-over to the rows, failed and undecodable images, URL-encoded names,
// the population request of its pass, and stopping (twice, and while a request runs).
// The loader's pauses follow the fake clock, which the tests step.

#include "ServletTestWeb.h"

#include "framework/gfx/Canvas.h"
#include "framework/gfx/Image.h"
#include "framework/testing/FakeClockScope.h"
#include "framework/testing/LogCapture.h"
#include "screens/AvatarLoader.h"
#include "screens/AvatarReader.h"
#include "screens/ServletReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

// A loader whose rows are the test's own sprites.
class TestLoader : public AvatarLoader {
public:
    // Started in the body, when _rows and this class's overrides are already in place for the
    // thread.
    explicit TestLoader(const std::string& host) : AvatarLoader(nullptr, host, false) { Start(); }
    // The thread ends before this class's part of the object goes.
    ~TestLoader() override {
        // PleaseDie can return while a request is still running, so Stop has to follow it before
        // _rows is destroyed.
        PleaseDie();
        Stop();
    }
    // Creates the row on first use. The map holds it through a unique_ptr, so the returned pointer
    // stays valid as more rows are added, for as long as the loader lives.
    AvatarCastMember* Row(const std::wstring& name) {
        auto& row = _rows[name];
        if (!row)
            row = std::make_unique<AvatarCastMember>(name);
        return row.get();
    }
    using AvatarLoader::ThreadRunning;
    // Decoded by the worker and not yet converted, and converted canvases, by name.
    bool Decoded(const std::wstring& name) {
        // The worker fills this map on its own thread, so even a look at it needs the mutex.
        SDL_LockMutex(_mutex);
        const bool held = _decoded.count(name) > 0;
        SDL_UnlockMutex(_mutex);
        return held;
    }
    bool Converted(const std::wstring& name) {
        SDL_LockMutex(_mutex);
        const bool held = _cache.count(name) > 0;
        SDL_UnlockMutex(_mutex);
        return held;
    }
    // Queued in one step, so the worker can't pick one before the rest are there.
    void AddAll(std::initializer_list<const wchar_t*> names) {
        // SDL mutexes are recursive, so a nested lock by this thread inside AddAvatarToLoad does
        // not deadlock.
        SDL_LockMutex(_mutex);
        for (const wchar_t* name : names)
            AddAvatarToLoad(name);
        SDL_UnlockMutex(_mutex);
    }
    // Adds the names waiting for a fetch and those waiting for DoIt, both read under one lock so
    // the sum belongs to one moment. A fetched image therefore still counts until it has been
    // handed over.
    size_t Queued() {
        SDL_LockMutex(_mutex);
        const size_t n = _toLoad.size() + _toUpdate.size();
        SDL_UnlockMutex(_mutex);
        return n;
    }

protected:
    // Unlike Row, this doesn't create anything: a player without a row gives nullptr, and DoIt
    // then has nothing to show the image on.
    AvatarCastMember* FindAvatarMember(const std::wstring& name) override {
        auto row = _rows.find(name);
        return row == _rows.end() ? nullptr : row->second.get();
    }

private:
    std::map<std::wstring, std::unique_ptr<AvatarCastMember>> _rows;
};

// Each test gets its own loader, clock and log, but the web side is one shared object whose
// request records outlast a test. Tests therefore compare request counts with an earlier reading,
// or look at the newest records.
class AvatarLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(web().Port(), 0) << "the fake web side did not start";
        loader = std::make_unique<TestLoader>(web().Host());
    }
    void TearDown() override {
        // The pointer is empty when a test has reset the loader itself or when SetUp failed before
        // creating it.
        if (loader) {
            loader->PleaseDie();
            ASSERT_FALSE(loader->ThreadRunning());
        }
    }
    static servlettest::WebSide& web() { return servlettest::WebSide::Get(); }

    // Steps the clock until done answers true; false after WAIT of real time.
    bool StepUntil(const std::function<bool()>& done) {
        // Two clocks are at work: the deadline runs on real time, while the loader's pauses end
        // only as the fake clock advances. The short real sleep gives the worker a chance to run
        // between steps. A condition that already holds returns before the clock is moved, and the
        // last call catches one that came true during the final sleep.
        const auto until = servlettest::Clock::now() + servlettest::WAIT;
        while (servlettest::Clock::now() < until) {
            if (done())
                return true;
            clock.Advance(20);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // Nothing waits to be fetched or handed over.
    bool Settled() { return loader->Queued() == 0; }
    // The closing quote is part of the search, so "anna" doesn't also count a longer name that
    // begins with it. The name must be given in its URL-encoded form.
    std::size_t Requests(const std::string& name) {
        return web().RecordsWith("username=" + name + "\"").size();
    }

    // Members are destroyed in reverse order, so the loader and its thread go first while the fake
    // clock and the log capture still exist.
    fw::test::FakeClockScope clock;
    fw::test::LogCapture log;
    std::unique_ptr<TestLoader> loader;
};

TEST_F(AvatarLoaderTest, FetchesInNameOrderAndHandsEachOverOnce) {
    loader->AddAll({L"bob", L"anna", L"carl"});
    AvatarCastMember* anna = loader->Row(L"anna");
    // carl is last in name order, so once his image is there the other two have been fetched as
    // well. No DoIt has run yet, which shows that GetAvatar can supply the canvas before the
    // hand-over.
    ASSERT_TRUE(StepUntil([&] { return loader->GetAvatar(L"carl") != nullptr; }));
    // One avatar a pass, smallest name first.
    const std::vector<std::string> asked = web().RecordsWith("\"path\":\"/avatar\"");
    // Earlier tests may have asked for the same names, so only the last three requests are
    // compared. They were queued as bob, anna, carl.
    std::vector<std::string> order;
    for (const std::string& line : asked)
        for (const char* name : {"anna", "bob", "carl"})
            if (line.find(std::string("username=") + name + "\"") != std::string::npos)
                order.push_back(name);
    // Fewer than three entries would put end() - 3 in front of the vector.
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(order.end() - 3, order.end()),
              (std::vector<std::string>{"anna", "bob", "carl"}));
    EXPECT_TRUE(log.Contains(L"AvatarLoader::OnExecute() - Read avatar image for anna, "));
    EXPECT_EQ(loader->GetAvatar(L"anna")->GetName(), L"Avatar cached image");
    EXPECT_EQ(loader->GetAvatar(L"anna")->GetW(), 48) << "only the part that is shown is kept of 64 x 64";
    EXPECT_EQ(loader->GetAvatar(L"anna")->GetH(), 48);

    // The row existed during the fetch and is still hidden: the image reaches it through DoIt, not
    // from the worker.
    EXPECT_FALSE(anna->IsVisible());
    loader->DoIt();
    ASSERT_NE(anna->GetImage(), nullptr);
    EXPECT_TRUE(anna->IsVisible());
    EXPECT_FLOAT_EQ(anna->GetScale(), 0.6645833f);
    EXPECT_EQ(anna->GetImage()->GetName(), L"Avatar Image");
    Canvas* shown = anna->GetImage()->GetCanvas();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetW(), 48);
    EXPECT_EQ(shown->GetH(), 48);
    // The row's canvas has to match the cached one for anna and differ from bob's, so a mix-up of
    // images between players would be noticed.
    EXPECT_EQ(shown->GetPixel(10, 10), loader->GetAvatar(L"anna")->GetPixel(10, 10));
    EXPECT_EQ(shown->GetPixel(10, 10).a, 255) << "an opaque copy";
    EXPECT_NE(shown->GetPixel(10, 10), loader->GetAvatar(L"bob")->GetPixel(10, 10))
        << "each player's own image";

    // All handed over: the next frame has nothing to do.
    Image* first = anna->GetImage();
    loader->DoIt();
    EXPECT_EQ(anna->GetImage(), first);
    EXPECT_EQ(loader->Queued(), 0u);

    // A cached name comes straight back at the next frame, without a request.
    const std::size_t asks = Requests("anna");
    loader->AddAvatarToLoad(L"anna");
    loader->DoIt();
    EXPECT_NE(anna->GetImage(), first);
    EXPECT_EQ(Requests("anna"), asks);

    // The caller owns the canvas that CopyAvatar returns, hence the unique_ptr; a name without an
    // image gives nullptr.
    std::unique_ptr<Canvas> copy(loader->CopyAvatar(L"bob"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetPixel(3, 3), loader->GetAvatar(L"bob")->GetPixel(3, 3));
    EXPECT_EQ(loader->CopyAvatar(L"nobody"), nullptr);

    loader->Purge();
    EXPECT_EQ(loader->GetAvatar(L"anna"), nullptr);
}

TEST_F(AvatarLoaderTest, TheWorkerOnlyDecodesTheMainThreadConverts) {
    loader->AddAvatarToLoad(L"dora");
    // Polls the worker's own map. GetAvatar can't be used for the wait, because it may produce the
    // converted canvas whose absence is checked next.
    ASSERT_TRUE(StepUntil([&] { return loader->Decoded(L"dora"); }));
    EXPECT_FALSE(loader->Converted(L"dora")) << "no display-format call on the worker";
    // DoIt runs on the test's thread and moves the image on: the name leaves _decoded and appears
    // in _cache.
    loader->DoIt();
    EXPECT_FALSE(loader->Decoded(L"dora"));
    ASSERT_TRUE(loader->Converted(L"dora"));
    EXPECT_EQ(loader->GetAvatar(L"dora")->GetName(), L"Avatar cached image");
}

// An image is refused when either side exceeds 512, and exactly 512 is still accepted. What is
// kept is at most 48 on each side, without scaling up: 100 x 30 gives 48 x 30, and 20 x 20 stays
// as it is.
TEST_F(AvatarLoaderTest, LargeImagesAreRefusedAndOnlyWhatIsShownIsKept) {
    struct Case {
        const wchar_t* name;
        int w, h; // 0: refused
    } cases[] = {{L"big-4000", 0, 0}, {L"big-513x40", 0, 0}, {L"big-40x600", 0, 0},
                 {L"big-512", 48, 48}, {L"big-100x30", 48, 30}, {L"big-20", 20, 20}};
    for (const Case& c : cases) {
        loader->AddAvatarToLoad(c.name);
        ASSERT_TRUE(StepUntil([&] {
            // Settled also counts names awaiting hand-over, and those leave the queue through
            // DoIt, so without this call an accepted image would keep the wait going until it
            // timed out.
            loader->DoIt();
            return Requests(Debug::WS2S(c.name)) > 0 && Settled();
        }));
        Canvas* kept = loader->GetAvatar(c.name);
        if (c.w == 0) {
            EXPECT_EQ(kept, nullptr) << Debug::WS2S(c.name);
            continue;
        }
        ASSERT_NE(kept, nullptr) << Debug::WS2S(c.name);
        EXPECT_EQ(kept->GetW(), c.w) << Debug::WS2S(c.name);
        EXPECT_EQ(kept->GetH(), c.h) << Debug::WS2S(c.name);
    }
    EXPECT_TRUE(log.Contains(L"Could not load avatar: 4000 x 4000 is larger than 512 x 512"));
    EXPECT_TRUE(log.Contains(L"Could not load avatar: 513 x 40 is larger than 512 x 512"));
}

// The four headers state the same size, so one pair of expected values covers them all. They
// differ in how they state it: PNG and JPEG put the high byte first, GIF and BMP the low byte, and
// JPEG gives the height before the width.
TEST(AvatarHeader, SizesFromTheHeadersOfFourFormats) {
    const unsigned char png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                 0, 0, 0x1f, 0x40, 0, 0, 0, 0x30};
    const unsigned char gif[] = {'G', 'I', 'F', '8', '9', 'a', 0x40, 0x1f, 0x30, 0x00};
    const unsigned char jpeg[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xC0, 0x00, 0x11,
                                  0x08, 0x00, 0x30, 0x1f, 0x40, 0x03};
    unsigned char bmp[26] = {'B', 'M'};
    bmp[18] = 0x40;
    bmp[19] = 0x1f;
    bmp[22] = 0xd0; // -48: a top-down bitmap
    bmp[23] = bmp[24] = bmp[25] = 0xff;
    struct Case {
        const char* name;
        const unsigned char* bytes;
        size_t length;
    } cases[] = {{"png", png, sizeof png}, {"gif", gif, sizeof gif}, {"jpeg", jpeg, sizeof jpeg}, {"bmp", bmp, sizeof bmp}};
    for (const Case& c : cases) {
        int w = 0, h = 0;
        ASSERT_TRUE(AvatarReader::HeaderSize(c.bytes, c.length, w, h)) << c.name;
        EXPECT_EQ(w, 8000) << c.name;
        // For the bitmap this also checks the sign: a stored height of -48 has to come back as 48.
        EXPECT_EQ(h, 48) << c.name;
        // All four arrays are longer than 4 bytes, so the length passed is 3 each time: the start
        // of a signature with no size behind it.
        EXPECT_FALSE(AvatarReader::HeaderSize(c.bytes, c.length - 1 > 3 ? 3 : c.length - 1, w, h)) << c.name;
    }
    int w = 0, h = 0;
    const unsigned char text[] = "not an image at all, no header";
    EXPECT_FALSE(AvatarReader::HeaderSize(text, sizeof text, w, h));
    // No data at all has to be refused without reading through the null pointer.
    EXPECT_FALSE(AvatarReader::HeaderSize(nullptr, 0, w, h));
}

TEST_F(AvatarLoaderTest, FailedAndUndecodableImagesLeaveNoCanvas) {
    const std::size_t before = Requests("missing-one");
    loader->Row(L"missing-one");
    loader->AddAvatarToLoad(L"missing-one");
    loader->AddAvatarToLoad(L"broken-one");
    // No DoIt has run, so an empty queue means that failed names were dropped and not put up for
    // hand-over.
    ASSERT_TRUE(StepUntil([&] { return Settled(); }));
    EXPECT_EQ(loader->GetAvatar(L"missing-one"), nullptr);
    EXPECT_EQ(loader->GetAvatar(L"broken-one"), nullptr);
    // One line for each of the two names, whether the image was missing or could not be decoded.
    EXPECT_EQ(log.Count(L"Could not load avatar"), 2);
    EXPECT_TRUE(
        log.Contains(L"AvatarLoader::OnExecute() - Avatar failed to load from server for missing-one"));
    EXPECT_TRUE(
        log.Contains(L"AvatarLoader::OnExecute() - Avatar failed to load from server for broken-one"));
    loader->DoIt();
    EXPECT_FALSE(loader->Row(L"missing-one")->IsVisible()) << "the row keeps its hidden sprite";

    // Not retried on its own (a few more passes); queued again, it is asked for again.
    for (int i = 0; i < 50; ++i) {
        clock.Advance(20);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(Requests("missing-one"), before + 1);
    loader->AddAvatarToLoad(L"missing-one");
    ASSERT_TRUE(StepUntil([&] { return Settled(); }));
    EXPECT_EQ(Requests("missing-one"), before + 2);
}

TEST_F(AvatarLoaderTest, NamesTravelUrlEncoded) {
    // The name is sent with one byte per accented letter, %E9, and not as UTF-8. An unencoded & in
    // the other name would end the username parameter early.
    const std::string accented = "\"query\":\"method=view&background=true&username=%E9t%E9\"";
    const std::size_t before = Requests("bob+%26+co") + web().RecordsWith(accented).size();
    loader->AddAvatarToLoad(L"bob & co");
    // The hex escape ends at the t, which is no hex digit, so this is a three-letter name.
    loader->AddAvatarToLoad(L"\x00e9t\x00e9");
    ASSERT_TRUE(
        StepUntil([&] { return loader->GetAvatar(L"bob & co") && loader->GetAvatar(L"\x00e9t\x00e9"); }));
    EXPECT_EQ(Requests("bob+%26+co") + web().RecordsWith(accented).size(), before + 2);
    EXPECT_FALSE(web().RecordsWith(accented).empty());
    EXPECT_NE(loader->GetAvatar(L"bob & co"), nullptr);
}

TEST_F(AvatarLoaderTest, ANameWithoutARowOrACanvasIsDropped) {
    // Handed over with no row showing the player: nothing to show it on.
    loader->AddAvatarToLoad(L"dora");
    // Waits for the canvas, not for an empty queue: the name stays queued for hand-over until DoIt
    // takes it off.
    ASSERT_TRUE(StepUntil([&] { return loader->GetAvatar(L"dora") != nullptr; }));
    loader->DoIt();
    EXPECT_EQ(loader->Queued(), 0u);
    // A name whose canvas went before its hand-over.
    loader->AddAvatarToLoad(L"dora");
    // dora is still cached when she is added, so she goes straight to the hand-over queue. Purge
    // takes the canvas away but leaves the name there, and DoIt has to cope with that.
    loader->Purge();
    loader->DoIt();
    EXPECT_TRUE(log.Contains(L"AvatarLoader::DoIt() - No canvas!"));
    EXPECT_EQ(loader->Queued(), 0u);
    loader->AddAvatarToLoad(L"dora");
    // This empties the hand-over queue alone. The one name still counted must therefore be waiting
    // for a fetch.
    loader->ClearAvatarsToUpdate();
    EXPECT_EQ(loader->Queued(), 1u) << "not cached any more: fetched again";
}

TEST_F(AvatarLoaderTest, APopulationRefreshAsksTheMainThreadForTheCounts) {
    // PopulationReader is shared beyond this test, so its path, host and data are cleared again at
    // the end.
    PopulationReader.SetHost(web().Host());
    PopulationReader.SetPath("RoomListServlet?type=pop");
    PopulationReader.SetRefreshFlag(true);
    // The worker fetches the raw counts during its pass and raises this flag; working through them
    // is left to the main thread. That is why the refresh flag is already down while the raw data
    // is still marked as new.
    ASSERT_TRUE(StepUntil([&] { return loader->_countsWanted.load(); }));
    EXPECT_FALSE(PopulationReader.GetRefreshFlag());
    EXPECT_TRUE(PopulationReader.GotNewRawData());
    PopulationReader.ProcessedNewRawData();
    PopulationReader.SetPath("");
    PopulationReader.SetHost("");
    PopulationReader.Clear();
}

TEST_F(AvatarLoaderTest, PleaseDieTwiceStopsTheThreadAndEmptiesTheCache) {
    loader->AddAvatarToLoad(L"anna");
    ASSERT_TRUE(StepUntil([&] { return loader->GetAvatar(L"anna") != nullptr; }));
    loader->PleaseDie();
    EXPECT_FALSE(loader->IsRunning());
    EXPECT_EQ(loader->GetAvatar(L"anna"), nullptr);
    // A second call on a stopped loader must change nothing. The reset then runs the destructor,
    // which calls PleaseDie once more, and TearDown finds no loader.
    loader->PleaseDie();
    EXPECT_FALSE(loader->IsRunning());
    loader.reset();
}

TEST_F(AvatarLoaderTest, PleaseDieDuringARequestReturnsWhenItEnds) {
    loader->AddAvatarToLoad(L"slow-100");
    // The request's log line shows that it has begun, so PleaseDie arrives in the middle of it and
    // not before the worker picked up the name.
    ASSERT_TRUE(StepUntil([&] { return log.Contains(L"username=slow-100"); }));
    loader->PleaseDie();
    EXPECT_FALSE(loader->ThreadRunning());
    EXPECT_EQ(loader->GetAvatar(L"slow-100"), nullptr) << "emptied after the request stored it";
}

TEST_F(AvatarLoaderTest, ALoaderWhoseThreadStillRunsIsNotPurgedUnderIt) {
    loader->AddAvatarToLoad(L"slow-1500");
    ASSERT_TRUE(StepUntil([&] { return log.Contains(L"username=slow-1500"); }));
    // The wait is spent on the test clock long before the request ends.
    loader->PleaseDie();
    // PleaseDie has given up waiting here. The cache still belongs to the running thread, so
    // purging it now would pull it away from under the worker.
    ASSERT_TRUE(loader->ThreadRunning());
    EXPECT_TRUE(loader->IsRunning());
    // The thread stores what it fetched, sees the stop and empties the cache itself.
    const auto until = servlettest::Clock::now() + servlettest::WAIT;
    // The clock has to keep moving, or a pause of the thread would never end and it would not get
    // to see the stop.
    while (loader->ThreadRunning() && servlettest::Clock::now() < until) {
        clock.Advance(20);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(loader->ThreadRunning());
    EXPECT_EQ(loader->GetAvatar(L"slow-1500"), nullptr);
    loader->PleaseDie();
}

// Uses the reader directly, with no loader thread or clock. The surface it returns belongs to the
// caller, who frees it.
TEST(AvatarReader, ReadsAnImageAndRefusesWhatIsNone) {
    ASSERT_NE(servlettest::WebSide::Get().Port(), 0);
    fw::test::LogCapture log;
    AvatarReader reader;
    reader.SetHost(servlettest::WebSide::Get().Host());
    const struct {
        const char* path;
        bool image;
    } cases[] = {
        {"avatar?method=view&background=true&username=eve", true},
        {"avatar?method=view&background=true&username=missing-eve", false},
        {"avatar?method=view&background=true&username=broken-eve", false},
        {"avatar?method=edit&username=eve", false},
        {"RoomListServlet?type=pop", false},
    };
    // Running total of refused cases. A refusal must log exactly one line and a success none, so
    // the expected counts are 0, 1, 2, 3 and 4, and the unreachable host makes it 5.
    int failures = 0;
    for (const auto& c : cases) {
        reader.SetPath(c.path);
        SDL_Surface* decoded = reader.GetAvatar();
        EXPECT_EQ(decoded != nullptr, c.image) << c.path;
        failures += !c.image;
        if (decoded) {
            EXPECT_EQ(decoded->w, 48) << "the shown part of 64 x 64";
            EXPECT_EQ(decoded->h, 48);
            SDL_FreeSurface(decoded);
        }
        EXPECT_EQ(log.Count(L"Could not load avatar"), failures) << c.path;
    }
    reader.SetHost(servlettest::DeadHost());
    EXPECT_EQ(reader.GetAvatar(), nullptr);
    EXPECT_EQ(log.Count(L"Could not load avatar"), failures + 1);
}

} // namespace
