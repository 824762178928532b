#include "conversion/input/zip_archive.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "conversion/conversion_run.h"
#include "conversion/platform/crc32.h"
#include "conversion/platform/io_failure.h"
#include "conversion/test_support.h"

namespace tsca {
namespace {

const std::string kTable =
    "ID,CASRN,casregno,UID,EXP,ChemName,DEF,UVCB,FLAG,ACTIVITY\r\n"
    "1,50-00-0,50000,,,Formaldehyde,,,,ACTIVE\r\n"
    "2,50-01-1,50011,,,\"Guanidine, hydrochloride (1:1)\",,,,ACTIVE\r\n";

std::string Le(std::uint64_t value, int bytes) {
  std::string text;
  for (int i = 0; i < bytes; ++i) text += static_cast<char>((value >> (8 * i)) & 0xFF);
  return text;
}

std::string RawDeflate(const std::string& data) {
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

struct Member {
  std::string name;
  std::string data;
  bool deflated;
};

// An archive as any zip program lays one out: each member's local header
// and data, then the directory and its end.
std::string Archive(const std::vector<Member>& members) {
  std::string archive, directory;
  for (const Member& m : members) {
    const std::string stored = m.deflated ? RawDeflate(m.data) : m.data;
    const std::uint32_t crc = Crc32(0, m.data);
    const std::string common = Le(20, 2) + Le(0, 2) + Le(m.deflated ? 8 : 0, 2) + Le(0, 4) +
                               Le(crc, 4) + Le(stored.size(), 4) + Le(m.data.size(), 4) +
                               Le(m.name.size(), 2) + Le(0, 2);
    directory += "PK\x01\x02" + Le(20, 2) + common + Le(0, 2) + Le(0, 2) + Le(0, 2) + Le(0, 4) +
                 Le(archive.size(), 4) + m.name;
    archive += "PK\x03\x04" + common + m.name + stored;
  }
  return archive + directory + "PK\x05\x06" + Le(0, 4) + Le(members.size(), 2) +
         Le(members.size(), 2) + Le(directory.size(), 4) + Le(archive.size(), 4) + Le(0, 2);
}

std::string Converted(const std::string& listing) {
  RunOptions options = testing::OptionsWritingTo("lib", "sum");
  options.listing = listing;
  options.format = LibraryFormat::kJcamp;
  RunResult result;
  EXPECT_EQ(RunConversion(options, &result), RunOutcome::Finished);
  EXPECT_EQ(result.edition, "12/2026");
  return testing::ReadFile("lib");
}

TEST(ZipArchiveTest, CrcIsTheArchivesOwn) {
  EXPECT_EQ(Crc32(0, ""), 0u);
  EXPECT_EQ(Crc32(0, "123456789"), 0xCBF43926u);
  EXPECT_EQ(Crc32(Crc32(0, "12345"), "6789"), 0xCBF43926u);
  // The backend's, in pieces of every length against ours.
  std::string bytes;
  for (int i = 0; i < 5000; ++i) bytes += static_cast<char>((i * 7919) >> 3);
  for (std::size_t cut : {0, 1, 3, 15, 16, 17, 255, 4096, 4999, 5000})
    EXPECT_EQ(FastCrc32(FastCrc32(0, bytes.substr(0, cut)), bytes.substr(cut)), Crc32(0, bytes))
        << cut;
}

// Read by offset through each platform's file services, stored and
// deflated, beside other members and in a folder.
TEST(ZipArchiveTest, MembersConvertAsTheTableInside) {
  testing::ScratchFolder folder;
  testing::WriteFile("TSCAINV_122026.csv", kTable);
  const std::string expected = Converted("TSCAINV_122026.csv");
  const std::string other(200000, 'x');
  for (bool deflated : {false, true}) {
    testing::WriteFile("download.zip",
                       Archive({{"readme.txt", other, deflated},
                                {"2026/TSCAINV_122026.csv", kTable, deflated},
                                {"PMNACC_122026.csv", "Accession No,Generic Name\r\n", deflated}}));
    EXPECT_EQ(Converted("download.zip"), expected) << deflated;
  }
}

TEST(ZipArchiveTest, MembersAreHeldToTheirDirectory) {
  testing::ScratchFolder folder;
  struct Case {
    std::string archive;
    std::string words;
  };
  // A checksum that both headers agree on, and the data does not.
  std::string other_crc = Archive({{"TSCAINV_122026.csv", kTable, true}});
  other_crc[other_crc.find("PK\x01\x02") + 16] ^= 1;
  other_crc[other_crc.find("PK\x03\x04") + 14] ^= 1;
  // Two readers must never see two tables: headers that disagree, and a
  // second end of the directory.
  std::string renamed = Archive({{"TSCAINV_122026.csv", kTable, true}});
  renamed[renamed.find("PK\x03\x04") + 30 + 8] = '9';
  std::string one_crc = Archive({{"TSCAINV_122026.csv", kTable, true}});
  one_crc[one_crc.find("PK\x01\x02") + 16] ^= 1;
  const std::string single = Archive({{"TSCAINV_122026.csv", kTable, false}});
  std::string two_ends = single;
  const std::string end = single.substr(single.rfind("PK\x05\x06"));
  two_ends.insert(single.rfind("PK\x05\x06"), end);
  const std::vector<Case> cases = {
      {Archive({{"PMNACC_122026.csv", "a,b\r\n", true}}),
       "without the inventory's table TSCAINV_*.csv (it holds PMNACC_122026.csv)"},
      {Archive({{"TSCAINV_122026.csv", kTable, true}}).substr(0, 60), "cut short"},
      {other_crc, "TSCAINV_122026.csv is damaged: its checksum does not match"},
      {renamed, "the name of TSCAINV_122026.csv in its local header is not its directory's"},
      {one_crc, "the checksum of TSCAINV_122026.csv in its local header is not its directory's"},
      {two_ends, "two ends of its directory"},
  };
  for (const Case& c : cases) {
    testing::WriteFile("x.zip", c.archive);
    RunOptions options = testing::OptionsWritingTo("lib", "sum");
    options.listing = "x.zip";
    try {
      RunConversion(options);
      ADD_FAILURE() << c.words;
    } catch (const IoFailure& failure) {
      EXPECT_NE(std::string(failure.what()).find(c.words), std::string::npos) << failure.what();
      EXPECT_EQ(std::string(failure.what()).rfind("x.zip: ", 0), 0u) << failure.what();
    }
    EXPECT_FALSE(testing::Exists("sum") && !testing::ReadFile("sum").empty());
  }
}

// A member read to its end, as the run reads it: the reason it failed, or
// kSystem for none. A read that would go on for ever fails the test
// program rather than holding it.
FailureReason ReadToTheEnd(const std::string& path, void (*before_reading)() = nullptr) {
  std::atomic<bool> done{false};
  std::thread watchdog([&done] {
    for (int i = 0; i < 600 && !done; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!done) {
      std::fputs("the member's reader never ended\n", stderr);
      std::_Exit(1);
    }
  });
  FailureReason reason = FailureReason::kSystem;
  try {
    InputFile file(path, 4096);
    ZipArchive archive(file);
    const ZipMember& member = archive.InventoryMember();
    archive.ReadMember(member);
    if (before_reading) before_reading();
    while (!file.Available().empty()) file.Consume(file.Available().size());
  } catch (const IoFailure& failure) {
    reason = failure.reason();
  }
  done = true;
  watchdog.join();
  return reason;
}

TEST(ZipArchiveTest, ArchivesReadOneWayOrRefused) {
  testing::ScratchFolder folder;
  const std::string whole = Archive({{"TSCAINV_122026.csv", kTable, true}});
  // The end of the directory says which disk this is and which holds the
  // directory: a part of a split archive has either other than 0.
  std::string other_disk = whole;
  other_disk[other_disk.rfind("PK\x05\x06") + 4] = 1;
  std::string directory_elsewhere = whole;
  directory_elsewhere[directory_elsewhere.rfind("PK\x05\x06") + 6] = 1;
  // A deflate stream whose last block never comes, its sizes all agreeing.
  std::string unfinished = whole;
  {
    z_stream stream{};
    ASSERT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&stream, static_cast<uLong>(kTable.size())) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(kTable.data()));
    stream.avail_in = static_cast<uInt>(kTable.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    ASSERT_EQ(deflate(&stream, Z_SYNC_FLUSH), Z_OK);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    const std::string finished = RawDeflate(kTable);
    unfinished = whole;
    unfinished.replace(unfinished.find(finished), finished.size(), out);
    // Both headers' compressed sizes, and the directory's offset after it.
    const auto put = [&unfinished](std::size_t at, std::uint64_t value, int bytes) {
      unfinished.replace(at, static_cast<std::size_t>(bytes), Le(value, bytes));
    };
    const std::size_t local = unfinished.find("PK\x03\x04");
    const std::size_t central = unfinished.find("PK\x01\x02");
    put(local + 18, out.size(), 4);
    put(central + 20, out.size(), 4);
    put(unfinished.rfind("PK\x05\x06") + 16, central, 4);
  }
  const struct {
    const char* what;
    const std::string& archive;
    FailureReason reason;
  } kCases[] = {
      {"whole", whole, FailureReason::kSystem},
      {"another disk", other_disk, FailureReason::kZipSplit},
      {"the directory on another disk", directory_elsewhere, FailureReason::kZipSplit},
      {"no last block", unfinished, FailureReason::kMemberDeflatedEndsEarly},
  };
  for (const auto& c : kCases) {
    testing::WriteFile("x.zip", c.archive);
    EXPECT_EQ(ReadToTheEnd("x.zip"), c.reason) << c.what;
  }
  // An archive another program cuts once its directory has been read: its
  // member's bytes do not deflate, so that even a reader ahead of the
  // conversion has most of them still to read when the cut comes.
  std::string noise(4 << 20, '\0');
  std::uint32_t state = 1;
  for (char& c : noise) c = static_cast<char>((state = state * 1664525u + 1013904223u) >> 24);
  testing::WriteFile("x.zip", Archive({{"TSCAINV_122026.csv", noise, true}}));
  EXPECT_EQ(ReadToTheEnd("x.zip", [] { std::filesystem::resize_file("x.zip", 40); }),
            FailureReason::kMemberPastArchive);
}

TEST(ZipArchiveTest, InventoryNamesInAnyFolderAndCase) {
  for (const char* name : {"TSCAINV_122026.csv", "a/b/tscainv_012027.CSV", "TSCAINV_x.csv"})
    EXPECT_TRUE(NamesAnInventoryTable(name)) << name;
  for (const char* name :
       {"PMNACC_122026.csv", "TSCAINV_.csv", "TSCAINV_122026.csv.txt", "TSCAINV_122026.csv/"})
    EXPECT_FALSE(NamesAnInventoryTable(name)) << name;
}

}  // namespace
}  // namespace tsca
