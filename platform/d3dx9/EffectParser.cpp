// A recursive-descent parser over a small tokenizer. The first syntax error
// ends the parse (every parse step returns false from then on); checks of
// meaning (duplicates, missing shaders, register limits) are all collected,
// each register limit once: the parameters past it would only repeat it.
#include "EffectParser.h"

#include <cstdio>
#include <optional>
#include <unordered_map>

namespace {

enum class TokenKind { Identifier, Number, Symbol, GlslBlock, End, Invalid };

struct Token {
    TokenKind kind;
    // Either the token's text or, for Invalid, the complete error message.
    std::string text; // identifier, digits, the symbol, the GLSL body, or what is invalid
    int line;         // where the token starts
    // GlslBlock sets this to the line of the opening <<<, where the body's first character also
    // lies.
    int bodyLine;     // GlslBlock: line of the body's first character
};

bool IsIdentifierStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Builds the "found ..." half of an "expected" message; an Invalid token carries its own message,
// which is returned as is.
std::string Describe(const Token& token)
{
    switch (token.kind) {
    case TokenKind::Identifier: return "'" + token.text + "'";
    case TokenKind::Number:     return "number " + token.text;
    case TokenKind::Symbol:     return "'" + token.text + "'";
    case TokenKind::GlslBlock:  return "<<< block";
    case TokenKind::End:        return "end of source";
    case TokenKind::Invalid:    return token.text;
    }
    return {};
}

class Tokenizer {
public:
    explicit Tokenizer(std::string_view source) : source(source) {}

    // Produces one token per call; the start line is taken after spaces and comments are skipped.
    // At the end of source it returns End on every further call. "2x" lexes as Number "2" and then
    // Identifier "x".
    Token Next()
    {
        if (std::optional<Token> invalid = SkipSpaceAndComments())
            return *invalid;
        const int start = line;
        if (position >= source.size())
            return {TokenKind::End, {}, start, start};
        const char c = source[position];
        if (IsIdentifierStart(c)) {
            const size_t begin = position;
            while (position < source.size() && (IsIdentifierStart(source[position]) || IsDigit(source[position])))
                ++position;
            return {TokenKind::Identifier, std::string(source.substr(begin, position - begin)), start, start};
        }
        if (IsDigit(c)) {
            const size_t begin = position;
            while (position < source.size() && IsDigit(source[position]))
                ++position;
            return {TokenKind::Number, std::string(source.substr(begin, position - begin)), start, start};
        }
        // Checked before the single-character symbols; a lone '<' is no symbol and falls through
        // to Invalid.
        if (source.substr(position, 3) == "<<<")
            return GlslBlock();
        if (c == '{' || c == '}' || c == ';' || c == '=') {
            ++position;
            return {TokenKind::Symbol, std::string(1, c), start, start};
        }
        return {TokenKind::Invalid, UnexpectedByte(c), start, start};
    }

private:
    // Printable ASCII is quoted as a character and anything else is shown in hex, so control bytes
    // never reach the message: byte 0xC3 reads "unexpected byte 0xc3".
    static std::string UnexpectedByte(char c)
    {
        const auto byte = static_cast<unsigned char>(c);
        char text[48];
        if (byte >= 0x21 && byte <= 0x7e)
            std::snprintf(text, sizeof text, "unexpected character '%c'", c);
        else
            std::snprintf(text, sizeof text, "unexpected byte 0x%02x", byte);
        return text;
    }

    // Returns the error of an unterminated comment, if any.
    std::optional<Token> SkipSpaceAndComments()
    {
        while (position < source.size()) {
            const char c = source[position];
            if (c == '\n') {
                ++line;
                ++position;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                ++position;
            } else if (source.substr(position, 2) == "//") {
                // The newline itself is left for the branch above, so the line count stays right.
                while (position < source.size() && source[position] != '\n')
                    ++position;
            } else if (source.substr(position, 2) == "/*") {
                const int start = line;
                position += 2;
                while (position < source.size() && source.substr(position, 2) != "*/") {
                    if (source[position] == '\n')
                        ++line;
                    ++position;
                }
                // An unclosed comment is reported on the line where it opened, not at the end of
                // source.
                if (position >= source.size())
                    return Token{TokenKind::Invalid, "unterminated /* comment", start, start};
                position += 2;
            } else {
                break;
            }
        }
        return std::nullopt;
    }

    // The body is the raw text between <<< and >>>; blocks do not nest, so the first ">>>" ends
    // the body and a body can never contain one.
    Token GlslBlock()
    {
        const int start = line;
        position += 3;
        const size_t begin = position;
        while (position < source.size() && source.substr(position, 3) != ">>>") {
            if (source[position] == '\n')
                ++line;
            else if (source[position] == '\0')
                return {TokenKind::Invalid, "NUL byte inside <<< block", line, line};
            ++position;
        }
        if (position >= source.size())
            return {TokenKind::Invalid, "unterminated <<< block", start, start};
        std::string body(source.substr(begin, position - begin));
        position += 3;
        return {TokenKind::GlslBlock, std::move(body), start, start};
    }

    std::string_view source;
    size_t position = 0;
    int line = 1;
};

class Parser {
public:
    // Reads the first token up front; the parser works with one token of lookahead in current.
    explicit Parser(std::string_view source) : tokens(source) { current = tokens.Next(); }

    EffectParseResult Parse()
    {
        // An invalid first token is reported here because the constructor has no way to report it.
        if (current.kind == TokenKind::Invalid) {
            SyntaxError(current.line, current.text);
            return std::move(result);
        }
        while (current.kind != TokenKind::End)
            if (!TopLevelItem())
                return std::move(result);
        // The missing-technique error carries the line of the End token, the last line of the
        // source.
        if (result.description.techniques.empty())
            Error(current.line, "the effect has no technique");
        return std::move(result);
    }

private:
    // Every step below returns false once a syntax error is recorded.
    bool SyntaxError(int line, std::string message)
    {
        Error(line, std::move(message));
        return false;
    }

    // Every token read passes through here, so an Invalid token becomes a syntax error wherever it
    // turns up.
    bool Advance()
    {
        current = tokens.Next();
        if (current.kind == TokenKind::Invalid)
            return SyntaxError(current.line, current.text);
        return true;
    }

    bool Unexpected(const std::string& expected)
    {
        return SyntaxError(current.line, "expected " + expected + ", found " + Describe(current));
    }

    bool IsSymbol(const char* symbol) const
    {
        return current.kind == TokenKind::Symbol && current.text == symbol;
    }

    bool ExpectSymbol(const char* symbol)
    {
        if (!IsSymbol(symbol))
            return Unexpected(std::string("'") + symbol + "'");
        return Advance();
    }

    bool Expect(TokenKind kind, const std::string& what, Token& token)
    {
        if (current.kind != kind)
            return Unexpected(what);
        // The token is moved out before Advance replaces current.
        token = std::move(current);
        return Advance();
    }

    bool TopLevelItem()
    {
        // Keywords are matched case-sensitively.
        if (current.kind != TokenKind::Identifier)
            return Unexpected("a parameter, 'glsl' or 'technique'");
        if (current.text == "float4x4")
            return Parameter(EffectParameterType::Matrix);
        if (current.text == "float4")
            return Parameter(EffectParameterType::Vector);
        if (current.text == "texture")
            return Parameter(EffectParameterType::Texture);
        if (current.text == "glsl")
            return CommonGlsl();
        if (current.text == "technique")
            return Technique();
        return SyntaxError(current.line, "unknown keyword '" + current.text + "'");
    }

    bool Parameter(EffectParameterType type)
    {
        Token name;
        // Advance skips the type keyword; a missing name or ';' is a syntax error and stops the
        // parse.
        if (!Advance() || !Expect(TokenKind::Identifier, "a parameter name", name) || !ExpectSymbol(";"))
            return false;
        EffectDescription& description = result.description;
        if (const auto [first, added] = parameterLines.try_emplace(name.text, name.line); !added) {
            Error(name.line, "parameter '" + name.text + "' is already declared on line " +
                                 std::to_string(first->second));
            // A duplicate parameter is an error of meaning: parsing goes on, but the duplicate
            // takes no register and is not added.
            return true;
        }
        unsigned registerIndex;
        if (type == EffectParameterType::Texture) {
            // The sampler limit is reported only on the step from 16 to 17, so the 17th texture
            // gets index 16 and the error, while the 18th gets 17 with no message.
            registerIndex = samplerCount++;
            if (samplerCount == EffectMaxSamplers + 1)
                Error(name.line, "texture '" + name.text + "' does not fit in the " +
                                     std::to_string(EffectMaxSamplers) + " samplers");
        } else {
            // 56 float4x4 use registers 0..223 and fit; a 57th starts at 224, brings the count to
            // 228 and is reported, and the flag keeps later ones quiet. Parameters past either
            // limit are still added.
            registerIndex = description.constantRegisterCount;
            description.constantRegisterCount += type == EffectParameterType::Matrix ? 4 : 1;
            if (description.constantRegisterCount > EffectMaxConstantRegisters && !constantLimitReported) {
                Error(name.line, "parameter '" + name.text + "' does not fit in the " +
                                     std::to_string(EffectMaxConstantRegisters) + " constant registers");
                constantLimitReported = true;
            }
        }
        description.parameters.push_back({name.text, type, name.line, registerIndex});
        return true;
    }

    bool Block(EffectShaderSource& shader)
    {
        Token block;
        if (!Expect(TokenKind::GlslBlock, "a <<< block", block) || !ExpectSymbol(";"))
            return false;
        // The shader's line is the block's bodyLine, which later maps compiler log lines back into
        // the effect source.
        shader = {std::move(block.text), block.bodyLine};
        return true;
    }

    bool CommonGlsl()
    {
        const int line = current.line;
        EffectShaderSource block;
        // A second block is parsed in full so that syntax checking goes on, then dropped with an
        // error.
        if (!Advance() || !Block(block))
            return false;
        if (commonGlslLine != 0)
            Error(line, "a second glsl block; the first is on line " + std::to_string(commonGlslLine));
        else
            result.description.commonGlsl = std::move(block);
        commonGlslLine = line;
        return true;
    }

    bool Technique()
    {
        Token name;
        if (!Advance() || !Expect(TokenKind::Identifier, "a technique name", name))
            return false;
        // The line of '{', named in the not-closed error.
        const int opened = current.line;
        if (!ExpectSymbol("{"))
            return false;
        EffectTechniqueDecl technique{name.text, name.line, {}};
        while (!IsSymbol("}")) {
            // Reaching End inside the braces is a syntax error that names the line where the
            // technique opened.
            if (current.kind == TokenKind::End)
                return SyntaxError(current.line, "technique '" + name.text + "' opened on line " +
                                                     std::to_string(opened) + " is not closed");
            if (current.kind != TokenKind::Identifier || current.text != "pass")
                return Unexpected("'pass' or '}'");
            if (!Pass(technique))
                return false;
        }
        if (!Advance())
            return false;
        // The duplicate and empty checks come after the body, so the body's own errors are listed
        // first; the technique is appended in both cases.
        if (const auto [first, added] = techniqueLines.try_emplace(name.text, name.line); !added)
            Error(name.line, "technique '" + name.text + "' is already defined on line " +
                                 std::to_string(first->second));
        if (technique.passes.empty())
            Error(name.line, "technique '" + name.text + "' has no pass");
        result.description.techniques.push_back(std::move(technique));
        return true;
    }

    bool Pass(EffectTechniqueDecl& technique)
    {
        const int line = current.line;
        Token number;
        if (!Advance() || !Expect(TokenKind::Number, "a pass number", number))
            return false;
        // The digit count is checked first, so stoul sees at most three digits and cannot
        // overflow; "256" passes the length check and fails the value check, which is a syntax
        // error.
        if (number.text.size() > 3 || std::stoul(number.text) > EffectMaxPassNumber)
            return SyntaxError(number.line, "pass number " + number.text + " is above " +
                                                std::to_string(EffectMaxPassNumber));
        const int opened = current.line;
        if (!ExpectSymbol("{"))
            return false;
        EffectPassDecl pass{static_cast<unsigned>(std::stoul(number.text)), line, {}, {}};
        int vertexLine = 0, pixelLine = 0;
        while (!IsSymbol("}")) {
            if (current.kind == TokenKind::End)
                return SyntaxError(current.line, "pass " + number.text + " opened on line " +
                                                     std::to_string(opened) + " is not closed");
            if (current.kind != TokenKind::Identifier ||
                (current.text != "VertexShader" && current.text != "PixelShader"))
                return Unexpected("'VertexShader', 'PixelShader' or '}'");
            // Copied because Advance overwrites current.
            const Token keyword = current;
            const bool vertex = keyword.text == "VertexShader";
            EffectShaderSource shader;
            if (!Advance() || !ExpectSymbol("=") || !Block(shader))
                return false;
            // seen refers to vertexLine or pixelLine; a second shader of the same stage is parsed,
            // reported and discarded, and the first one is kept.
            int& seen = vertex ? vertexLine : pixelLine;
            if (seen != 0) {
                Error(keyword.line, keyword.text + " of pass " + number.text + " is already set on line " +
                                        std::to_string(seen));
                continue;
            }
            seen = keyword.line;
            (vertex ? pass.vertexShader : pass.pixelShader) = std::move(shader);
        }
        if (!Advance())
            return false;
        // Missing shaders are reported on the pass keyword's line; the pass is still appended.
        if (vertexLine == 0)
            Error(line, "pass " + number.text + " has no VertexShader");
        if (pixelLine == 0)
            Error(line, "pass " + number.text + " has no PixelShader");
        // A duplicate pass number is reported and the later pass is dropped, though parsing goes
        // on.
        for (const EffectPassDecl& other : technique.passes)
            if (other.number == pass.number) {
                Error(line, "pass " + number.text + " is already defined on line " + std::to_string(other.line));
                return true;
            }
        technique.passes.push_back(std::move(pass));
        return true;
    }

    // Errors are kept in the order they are found, syntax and meaning alike.
    void Error(int line, std::string message) { result.errors.push_back({line, std::move(message)}); }

    Tokenizer tokens;
    Token current;
    EffectParseResult result;
    // Sampler indices live here; constant registers are counted in the description itself.
    unsigned samplerCount = 0;
    bool constantLimitReported = false;
    // Zero means no glsl block yet; source lines start at 1, so it never names a real line.
    int commonGlslLine = 0;
    // Each name's first line, for the duplicate checks.
    std::unordered_map<std::string, int> parameterLines;
    std::unordered_map<std::string, int> techniqueLines;
};

} // namespace

EffectParseResult ParseEffectSource(std::string_view source)
{
    // A fresh parser per call, so no state carries over between sources.
    return Parser(source).Parse();
}

std::string FormatEffectErrors(const std::vector<EffectError>& errors)
{
    std::string listing;
    for (const EffectError& error : errors)
        listing += "effect(" + std::to_string(error.line) + "): error: " + error.message + "\n";
    return listing;
}
