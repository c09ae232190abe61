// Tells, byte by byte, which bytes of a JSON text are structure and which belong to a string, so that code
// that looks at the text itself (the IPC reader's nesting limit, the command-line tool's spacing of
// colons) never mistakes a bracket or a colon inside a string for one of the document's own.
#pragma once

// Value type: one scan of one text, fed every byte in order. The text need not be valid JSON; a string
// left open keeps every later byte inside it.
class JSONTextScanner {
public:
    // Whether `byte`, the next byte of the text, is structure (outside every string). The quotes that
    // open and close a string and every byte between them, escapes included, are not.
    bool isStructure(char byte)
    {
        if (m_inString) {
            if (m_escaped)
                m_escaped = false;
            else if (byte == '\\')
                m_escaped = true;
            else if (byte == '"')
                m_inString = false;
            return false;
        }
        if (byte == '"') {
            m_inString = true;
            return false;
        }
        return true;
    }

private:
    bool m_inString = false;
    bool m_escaped = false;
};
