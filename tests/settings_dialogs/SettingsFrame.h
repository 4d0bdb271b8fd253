#pragma once
// The frame the settings dialogs share: dragged only from a free spot,
// the standard keys, centred, a close button and no minimise or maximise.
#include "dialogs/DialogFrame.h"

#include <QWidget>
#include <gtest/gtest.h>

inline void expectSettingsFrame(const QWidget* dialog)
{
    const DialogFrame* frame = DialogFrame::of(dialog);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->options().drag, DialogFrameOptions::Drag::Guarded);
    EXPECT_EQ(frame->options().keys, DialogFrameOptions::Keys::Standard);
    EXPECT_TRUE(frame->options().centre);
    EXPECT_EQ(dialog->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint), Qt::WindowFlags());
    EXPECT_TRUE(dialog->windowFlags() & Qt::WindowCloseButtonHint);
}
