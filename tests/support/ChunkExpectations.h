#pragma once

#include "ChunkCases.h"

#include <gtest/gtest.h>

namespace ChunkCases
{

/** The chunk saved after a case was restored: the restored root, every parameter once with
    the expected value, the carried texts, and the very bytes where nothing was written back. */
inline void expectSavedAfter (const Case& chunkCase, const Bytes& saved)
{
    const auto contents = read (saved);
    ASSERT_TRUE (contents.has_value());
    EXPECT_EQ (contents->root, chunkCase.savedRoot);

    for (auto& p : parameters())
    {
        ASSERT_EQ (contents->values.count (p.id), 1u) << p.id;
        EXPECT_NEAR (contents->values.at (p.id).value_or (p.defaultValue), chunkCase.expected.at (p.id), tolerance (p)) << p.id;
    }

    for (auto& text : chunkCase.carried)
        EXPECT_NE (contents->text.find (text), std::string::npos) << text;

    if (chunkCase.savedUnchanged)
    {
        EXPECT_TRUE (saved == chunkCase.bytes) << "the restored chunk comes back byte for byte";
    }
}

} // namespace ChunkCases
