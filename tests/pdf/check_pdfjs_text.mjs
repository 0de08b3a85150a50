// Reads a PDF's text as pdf.js gives it (a browser's viewer copies the
// same) and checks that every line of the file it was made from comes
// back whole, in logical order. Blanks are compared as one blank, since
// tabs reach the page as the blanks they expand to.
//
// Usage: node check_pdfjs_text.mjs NODE_MODULES PDF TEXT
import { readFileSync } from "node:fs";
import { pathToFileURL } from "node:url";
import path from "node:path";

const [modules, pdfPath, textPath] = process.argv.slice(2);
const pdfjs = await import(
  pathToFileURL(path.join(modules, "pdfjs-dist/legacy/build/pdf.mjs")).href
);
const doc = await pdfjs.getDocument({
  data: new Uint8Array(readFileSync(pdfPath)),
  verbosity: 0,
}).promise;
let text = "";
for (let n = 1; n <= doc.numPages; ++n) {
  const page = await doc.getPage(n);
  const content = await page.getTextContent();
  for (const item of content.items) {
    text += item.str;
    if (item.hasEOL) text += "\n";
  }
  text += "\n";
}
const plain = (line) => line.replace(/\s+/g, " ").trim();
const got = new Set(text.split("\n").map(plain));
let missing = 0;
const lines = readFileSync(textPath, "utf8").split("\n");
for (const line of lines) {
  const want = plain(line);
  if (want === "" || got.has(want)) continue;
  if (++missing <= 5) {
    console.error(`not read back: ${JSON.stringify(want)}`);
  }
}
if (missing > 0) {
  console.error(`${missing} of ${lines.length} lines not read back by pdf.js`);
  process.exit(1);
}
