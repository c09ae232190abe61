#include "UI/Kit/StoryboardWireframe.h"

StoryboardWireframe::StoryboardWireframe(const char* storyboardName, void (*loadScenes)())
    : m_storyboardName(storyboardName), m_loadScenes(loadScenes)
{
}

const std::string& StoryboardWireframe::storyboard()
{
    if (!m_storyboard) {
        m_loadScenes();
        m_storyboard = m_storyboardName;
    }
    return *m_storyboard;
}

const StoryboardInstantiator& StoryboardWireframe::instantiator()
{
    if (!m_instantiator)
        m_instantiator.emplace(storyboard());
    return *m_instantiator;
}
