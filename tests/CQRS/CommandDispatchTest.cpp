// Command routing and middleware order through the dispatcher, the bus and per-handler middleware.
#include <gtest/gtest.h>

#include "CQRS/CommandBusError.h"
#include "CQRS/CommandDispatcher.h"
#include "CQRS/CommandHandlerRegistrator.h"
#include "CQRS/LocalCommandBus.h"
#include "CQRSTestSupport.h"

namespace cqrs::test {
namespace {

using Strings = std::vector<std::string>;

CommandHandlerPtr journalingHandler(Journal& journal, std::string name)
{
    return std::make_shared<FunctionCommandHandler>([&journal, name](const CommandPtr& command) -> Status {
        journal.add(name + ":" + std::string(command->kindName()) + ":" + command->entityId());
        return {};
    });
}

TEST(CommandDispatcher, DispatcherMiddlewareRunsBeforePerHandlerMiddlewareInListOrder)
{
    Journal journal;
    auto dispatcher = std::make_shared<CommandDispatcher>(
        std::make_shared<LocalCommandBus>(),
        CommandHandlerMiddlewareList{journalingMiddleware(journal, "A"), journalingMiddleware(journal, "B")});
    dispatcher->registerHandler<StartCommand>(journalingHandler(journal, "handler"),
                                              {journalingMiddleware(journal, "C"), journalingMiddleware(journal, "D")});

    ASSERT_TRUE(dispatcher->perform(StartCommand("e1")));
    EXPECT_EQ(journal.entries(), (Strings{"A", "B", "C", "D", "handler:StartCommand:e1"}));
}

TEST(CommandDispatcher, CommandWithoutHandlerRunsDispatcherMiddlewareAndFails)
{
    Journal journal;
    CommandDispatcher plain(std::make_shared<LocalCommandBus>(), {});
    auto unhandled = plain.perform(StopCommand("nobody"));
    ASSERT_FALSE(unhandled);
    EXPECT_EQ(unhandled.error().domain, CommandBusError::kDomain);
    EXPECT_EQ(unhandled.error().code, CommandBusError::unhandledCommand);
    EXPECT_EQ(unhandled.error().userInfo[CommandBusError::kKindKey], "StopCommand");

    CommandDispatcher withMiddleware(std::make_shared<LocalCommandBus>(), {journalingMiddleware(journal, "A")});
    EXPECT_FALSE(withMiddleware.perform(StopCommand("nobody")));
    EXPECT_EQ(journal.entries(), (Strings{"A"}));
}

TEST(CommandDispatcher, MiddlewareCanReplaceDropRepeatOrFailTheCommand)
{
    struct Case {
        const char* name;
        FunctionCommandMiddleware::Body body;
        Strings expectedJournal;
        std::optional<int> expectedErrorCode;
    };
    std::vector<Case> cases = {
        {"replace", [](const CommandPtr&, const CommandHandlerMiddleware::Next& next) {
             return next(std::make_shared<const StopCommand>("replaced"));
         }, {"stop:StopCommand:replaced"}, std::nullopt},
        {"drop", [](const CommandPtr&, const CommandHandlerMiddleware::Next&) -> Status { return {}; }, {}, std::nullopt},
        {"twice", [](const CommandPtr& command, const CommandHandlerMiddleware::Next& next) -> Status {
             TRY(next(command));
             return next(command);
         }, {"start:StartCommand:e1", "start:StartCommand:e1"}, std::nullopt},
        {"fail", [](const CommandPtr&, const CommandHandlerMiddleware::Next&) -> Status {
             return makeUnexpected(testError(7));
         }, {}, 7},
    };
    for (auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Journal journal;
        CommandDispatcher dispatcher(std::make_shared<LocalCommandBus>(),
                                     {std::make_shared<FunctionCommandMiddleware>(testCase.body)});
        dispatcher.registerHandler<StartCommand>(journalingHandler(journal, "start"));
        dispatcher.registerHandler<StopCommand>(journalingHandler(journal, "stop"));
        auto result = dispatcher.perform(StartCommand("e1"));
        EXPECT_EQ(journal.entries(), testCase.expectedJournal);
        if (testCase.expectedErrorCode) {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().code, *testCase.expectedErrorCode);
        } else {
            EXPECT_TRUE(result);
        }
    }
}

TEST(CommandDispatcher, HandlerErrorPassesBackUnchangedThroughMiddleware)
{
    Journal journal;
    auto afterNext = std::make_shared<FunctionCommandMiddleware>(
        [&](const CommandPtr& command, const CommandHandlerMiddleware::Next& next) {
            auto result = next(command);
            journal.add(result ? "ok" : "saw " + std::to_string(result.error().code));
            return result;
        });
    CommandDispatcher dispatcher(std::make_shared<LocalCommandBus>(), {afterNext});
    dispatcher.registerHandler<StartCommand>(
        std::make_shared<FunctionCommandHandler>([](const CommandPtr&) -> Status { return makeUnexpected(testError(42)); }),
        {afterNext});
    auto result = dispatcher.perform(StartCommand("e1"));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), testError(42));
    EXPECT_EQ(journal.entries(), (Strings{"saw 42", "saw 42"}));
}

TEST(LocalCommandBus, LaterRegistrationReplacesAndEqualKindsShareOneEntry)
{
    Journal journal;
    LocalCommandBus bus;
    bus.registerHandler<StartCommand>(journalingHandler(journal, "first"));
    bus.registerHandler<StartCommand>(journalingHandler(journal, "second"));
    ASSERT_TRUE(bus.perform(std::make_shared<const StartCommand>("e1")));
    // A different type with the same kind reaches the same entry.
    ASSERT_TRUE(bus.perform(std::make_shared<const StartCommandTwin>()));
    bus.registerHandler<StartCommandTwin>(journalingHandler(journal, "third"));
    ASSERT_TRUE(bus.perform(std::make_shared<const StartCommand>("e2")));
    EXPECT_EQ(journal.entries(),
              (Strings{"second:StartCommand:e1", "second:StartCommand:twin", "third:StartCommand:e2"}));
}

TEST(CommandHandlerRegistrator, OneHandlerBoundToTwoKindsEachWithItsOwnMiddleware)
{
    Journal journal;
    auto dispatcher = std::make_shared<CommandDispatcher>(std::make_shared<LocalCommandBus>(), CommandHandlerMiddlewareList{});
    CommandHandlerRegistrator registrator(dispatcher, journalingHandler(journal, "handler"));
    registrator.forCommand<StartCommand>({journalingMiddleware(journal, "start-mw")})
        .forCommand<StopCommand>({journalingMiddleware(journal, "stop-mw")});

    ASSERT_TRUE(dispatcher->perform(StartCommand("a")));
    ASSERT_TRUE(dispatcher->perform(StopCommand("b")));
    EXPECT_EQ(journal.entries(),
              (Strings{"start-mw", "handler:StartCommand:a", "stop-mw", "handler:StopCommand:b"}));
}

TEST(CommandDispatcher, HandlerMayPerformFurtherCommandsReentrantly)
{
    Journal journal;
    auto dispatcher = std::make_shared<CommandDispatcher>(
        std::make_shared<LocalCommandBus>(), CommandHandlerMiddlewareList{journalingMiddleware(journal, "A")});
    dispatcher->registerHandler<StartCommand>(std::make_shared<FunctionCommandHandler>([&](const CommandPtr& command) {
        journal.add("start");
        return dispatcher->perform(StopCommand(command->entityId()));
    }));
    dispatcher->registerHandler<StopCommand>(journalingHandler(journal, "stop"));
    ASSERT_TRUE(dispatcher->perform(StartCommand("x")));
    EXPECT_EQ(journal.entries(), (Strings{"A", "start", "A", "stop:StopCommand:x"}));
}

}  // namespace
}  // namespace cqrs::test
