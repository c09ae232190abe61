/*
 * Both bodies are empty, so a caller gets control back without its completion having run.
 */
#include "App/TestHarness/UIActionRequesterMock.h"

void UIActionRequesterMock::invokePartnerIntegration(const PartnerIntegrationInvocation&, PartnerIntegrationInvoker::Completion) {}

void UIActionRequesterMock::share(const std::string&, const Drive&, std::function<void(std::optional<std::string>)>) {}
