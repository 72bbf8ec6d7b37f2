#include "UMainForm.h"

#include <QTest>
#include <gtest/gtest.h>

TEST(TMainForm, OpensAsTheTarveloxWindow)
{
    TMainForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.windowTitle(), "Tarvelox");
}
