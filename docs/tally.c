/* tally.c: count the lines, words and bytes of each file named, or of
 * standard input when none is, and print a total for more than one. */
#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <string.h>

struct tally {
    unsigned long lines;
    unsigned long words;
    unsigned long bytes;
};

/* Adds the counts of one open stream to *t. */
static void
count(FILE *in, struct tally *t)
{
    int c, in_word = 0;

    while ((c = getc(in)) != EOF) {
        t->bytes++;
        if (c == '\n')
            t->lines++;
        if (isspace(c)) {
            in_word = 0;
        } else if (!in_word) {
            in_word = 1;
            t->words++;
        }
    }
}

static void
show(const struct tally *t, const char *name)
{
    printf("%8lu %8lu %8lu %s\n", t->lines, t->words, t->bytes, name);
}

int
main(int argc, char *argv[])
{
    struct tally total = { 0, 0, 0 };
    int i, status = 0;

    if (argc < 2) {
        count(stdin, &total);
        show(&total, "");
        return 0;
    }
    for (i = 1; i < argc; i++) {
        struct tally t = { 0, 0, 0 };
        FILE *in = fopen(argv[i], "r");

        if (in == NULL) {
            fprintf(stderr, "tally: %s: %s\n", argv[i],
                strerror(errno));
            status = 1;
            continue;
        }
        count(in, &t);
        fclose(in);
        show(&t, argv[i]);
        total.lines += t.lines;
        total.words += t.words;
        total.bytes += t.bytes;
    }
    if (argc > 2)
        show(&total, "total");
    return status;
}
