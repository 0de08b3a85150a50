/* greetings.c: one greeting per language, each in its own script. */
#include <stdio.h>

static const char *const greetings[][2] = {
	{"en", "Hello, world"},
	{"fr", "Bonjour, café crème à la française"},
	{"de", "Grüße aus Köln"},
	{"zh", "你好，世界"},       /* 中文：简体 */
	{"ja", "こんにちは、世界"}, /* 日本語：ひらがな・カタカナ */
	{"ko", "안녕하세요, 세계"}, /* 한국어 */
	{"el", "Γειά σου, κόσμε"},
	{"ru", "Привет, мир"},
	{"he", "שלום, עולם"},       /* עברית */
	{"ar", "مرحبا بالعالم"},    /* العربية */
	{"hi", "नमस्ते दुनिया"},       /* हिन्दी */
	{"emoji", "👋 🌍 ✨ 👩‍💻"},
	{"math", "∀x ∈ ℝ: x² ≥ 0"},
};

int main(void)
{
	for (size_t i = 0; i < sizeof greetings / sizeof greetings[0]; i++)
		printf("%-6s %s\n", greetings[i][0], greetings[i][1]);
	return 0; /* ✔ */
}
