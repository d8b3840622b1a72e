// PNG previews of ZPL label files: node preview.js FILE.zpl... writes FILE.png beside each.
// The label size comes from the file's ^PW and ^LL, the resolution from "203dpi", "300dpi" or
// "600dpi" in the file name (203 dpi otherwise). Used by the demo only.
const fs = require('fs');
const { ready } = require('zpl-renderer-js');

(async () => {
  const { api } = await ready;
  let failed = 0;
  for (const file of process.argv.slice(2)) {
    try {
      const zpl = fs.readFileSync(file, 'utf8');
      const dpi = (file.match(/(203|300|600)dpi/) || [null, '203'])[1];
      const dpmm = { 203: 8, 300: 12, 600: 24 }[dpi];
      const width = Number((zpl.match(/\^PW(\d+)/) || [null, 812])[1]) / dpmm;
      const height = Number((zpl.match(/\^LL(\d+)/) || [null, 1218])[1]) / dpmm;
      const png = await api.zplToBase64Async(zpl, width, height, dpmm);
      fs.writeFileSync(file.replace(/\.[^./]+$/, '') + '.png', Buffer.from(png, 'base64'));
    } catch (e) {
      failed++;
      console.error(`label-preview: ${file}: ${e.message || e}`);
    }
  }
  process.exit(failed ? 1 : 0);
})();
