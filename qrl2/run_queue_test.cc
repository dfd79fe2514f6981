/*
 * Checks that the queue's output does not depend on the number of threads or the size of runs, and
 * that a failing output ends all workers with one failure. Write runs the workers over a table
 * made by Fill and returns either the bytes or the failure's text, so both tests compare plain
 * strings.
 */
#include "qrl2/run_queue.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <thread>
#include <vector>

#include "qrl2/csv/run_maker.h"
#include "qrl2/qrl2.h"
#include "util/testing/memory_output.h"
#include "util/text_file.h"

namespace qrl2 {
namespace {

using util::testing::TMemoryOutput;

// Records of growing length, so that runs are sized by bytes and by the cap.
void Fill(TQrl2& table, int records) {
  table.AddField("N");
  table.AddField("Text");
  for (int i = 0; i < records; ++i) {
    table.AddRecord();
    table.SetValue(1, std::to_string(i));
    // Records 0 to 49 hold only ";", and record 19999 holds 399 letters before it. For 20000
    // records the letters alone come to 3990000 bytes.
    table.SetValue(2, std::string(static_cast<size_t>(i / 50), 'v') + ";");
  }
}

// Runs `threads` workers on one queue; returns what they wrote, or the failure text.
std::string Write(TQrl2& table, int threads, size_t runBytes, int failAt = 1 << 30) {
  std::string bytes;
  util::TTextFile file(std::make_unique<TMemoryOutput>(bytes, failAt));
  struct : TRunOutput {
    util::TTextFile* File;
    void Write(std::string_view text) override { File->Write(text); }
  } output;
  output.File = &file;
  TRunQueue queue(table.Records(), output, runBytes, 3, 100, static_cast<size_t>(threads));
  // A list leaves its elements in place as it grows, which the threads already running need, since
  // they hold references to earlier makers.
  std::list<TRunMaker> makers;
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    TRunMaker& maker = makers.emplace_back(table.Escaper(), ";", TCsvFormat(), table.FieldNames());
    workers.emplace_back([&] { queue.Work(maker); });
  }
  // ThrowFirstFailure may be asked only after every Work has returned.
  for (std::thread& worker : workers) worker.join();
  try {
    queue.ThrowFirstFailure();
  } catch (const platform::TIoError& failure) {
    return failure.what();
  }
  file.Close();
  return bytes;
}

TEST(TRunQueue, ManyThreadsWriteTheRunsInOrder) {
  TQrl2 table;
  Fill(table, 20000);
  const std::string alone = Write(table, 1, 1000);
  ASSERT_GT(alone.size(), size_t{3} << 20);  // Several buffers of the output.
  for (int threads : {2, 5, 8}) {
    // A target of 1 byte brings later runs down to one record, and 2^20 bytes takes them to the
    // cap of 100.
    for (size_t runBytes : {size_t{1}, size_t{1000}, size_t{1} << 20}) {
      EXPECT_TRUE(Write(table, threads, runBytes) == alone) << threads << " " << runBytes;
    }
  }
}

TEST(TRunQueue, AFailedWriteStopsEveryThread) {
  TQrl2 table;
  Fill(table, 20000);
  for (int failAt : {1, 2}) EXPECT_EQ(Write(table, 4, 1000, failAt), "I/O error 28") << failAt;
}

}  // namespace
}  // namespace qrl2
