// The pages of the shipped examples in a real browser: each example's
// faults file and a study of every bus are run with --html, each page is
// loaded in headless Chromium (Debian's package, driven over its DevTools
// pipe, nothing downloaded), and the check fails on any console error or
// exception, and on any number read from the page's cells that differs
// from what the report (or the fault-level table) prints.  A screenshot of
// each page is left in the output folder.  Where HTML Tidy is installed
// (Debian's tidy), each page must also pass it without an error or a
// warning.
//
// node check_pages.js KESTRO EXAMPLES_DIR OUTPUT_DIR
// Exit 0 when every page passes, 1 on a failure, 77 when no Chromium is
// found (KESTRO_CHROMIUM, or chromium / chromium-browser on PATH).
'use strict';

const { spawn, spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const SKIPPED = 77;
const [kestro, examplesDir, outputDir] = process.argv.slice(2);
if (!kestro || !examplesDir || !outputDir) {
  console.error('uso: node check_pages.js KESTRO EJEMPLOS SALIDA');
  process.exit(2);
}

// The first of `names` that is an executable on PATH, or null.
function onPath(names) {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of names) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch (e) {
        // not here
      }
    }
  }
  return null;
}

function findChromium() {
  if (process.env.KESTRO_CHROMIUM) return process.env.KESTRO_CHROMIUM;
  return onPath(['chromium', 'chromium-browser']);
}

// ---------------------------------------------------------------------------
// What the report and the table print.

// The report's faults, in order: each one's text, from its results banner
// (or its no-solution message) to the next.
function reportFaults(report) {
  const starts = [];
  const marker = /RESULTADOS DE LA FALLA|NO TIENE SOLUCION FINITA/g;
  let m;
  while ((m = marker.exec(report)) !== null) starts.push(m.index);
  return starts.map((s, i) => report.slice(s, i + 1 < starts.length ? starts[i + 1] : undefined));
}

// The two numbers after the label of a summary line.
function summaryPair(block, label) {
  const at = block.indexOf(label);
  if (at < 0) return null;
  const line = block.slice(at, block.indexOf('\n', at));
  const numbers = line.slice(line.indexOf('=') + 1).trim().split(/\s+/);
  return [numbers[0].replace(/pu$/, ''), numbers[1]];
}

// The phase voltages of every bus: rows of the table after its title, the
// name in columns 7 to 12, then three (modulus, angle) pairs.
function phaseVoltages(block) {
  const at = block.indexOf('TENSIONES DE BARRA POR FASE');
  if (at < 0) return [];
  const lines = block.slice(at).split(/\r?\n/);
  const rows = [];
  let rules = 0;
  for (const line of lines.slice(1)) {
    if (/^\s*-{20,}\s*$/.test(line)) {
      if (++rules === 2) break;
      continue;
    }
    if (rules === 1) rows.push(line.slice(12).trim().split(/\s+/));
  }
  return rows;
}

const SUMMARY = [
  ['COMPONENTE DE SECUENCIA CERO', 'i0'], ['COMPONENTE DE SECUENCIA DIRECTA', 'i1'],
  ['COMPONENTE DE SECUENCIA INVERSA', 'i2'], ['CORRIENTE DE FALLA FASE A', 'ia'],
  ['CORRIENTE DE FALLA FASE B', 'ib'], ['CORRIENTE DE FALLA FASE C', 'ic'],
  ['CORRIENTE DERIVADA A TIERRA', 'ig'],
];

// The fault-level table: a row per bus, its number first; the name ends in
// column 11 and each current column is 11 wide.
function tableLevels(table) {
  const levels = {};
  for (const line of table.split(/\r?\n/)) {
    const m = /^\s*(\d+)\s/.exec(line);
    if (!m || line.length < 12) continue;
    for (let t = 0; t < 4; t++) {
      levels[`level-${m[1]}-${t + 1}`] = line.slice(12 + 11 * t, 12 + 11 * (t + 1)).trim();
    }
  }
  return levels;
}

// The rating table's rows, one per fault in order: the columns after the
// bus's name (U, c, the type, I"k, I"k to earth, ip, idc, Ib, Ib,asym,
// Ith, R/X, kappa).
function ratingRows(table) {
  return table.split(/\r?\n/).filter((line) => /^\s*\d+\s/.test(line))
      .map((line) => line.slice(12).trim().split(/\s+/));
}

const RATING_COLUMNS = [['iec-c', 1], ['iec-I"k', 3], ['iec-I"k TIERRA', 4], ['iec-ip', 5],
                        ['iec-idc', 6], ['iec-Ib', 7], ['iec-Ib ASIM.', 8], ['iec-Ith', 9],
                        ['iec-R/X', 10], ['iec-KAPPA', 11]];

// ---------------------------------------------------------------------------
// The browser, over the DevTools protocol on a pipe.

class Browser {
  constructor(executable, profile) {
    const flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                   '--disable-background-networking', '--disable-component-update',
                   '--disable-sync', `--user-data-dir=${profile}`, '--remote-debugging-pipe',
                   '--window-size=1200,900'];
    // The sandbox cannot start as root.
    if (process.geteuid && process.geteuid() === 0) flags.push('--no-sandbox');
    this.child = spawn(executable, flags, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    this.child.stderr.on('data', () => {});
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    let buffered = '';
    this.child.stdio[4].on('data', (chunk) => {
      buffered += chunk.toString('utf8');
      let end;
      while ((end = buffered.indexOf('\0')) >= 0) {
        const message = JSON.parse(buffered.slice(0, end));
        buffered = buffered.slice(end + 1);
        if (message.id !== undefined && this.pending.has(message.id)) {
          const { resolve, reject } = this.pending.get(message.id);
          this.pending.delete(message.id);
          if (message.error) reject(new Error(JSON.stringify(message.error)));
          else resolve(message.result);
        } else {
          for (const listener of this.listeners) listener(message);
        }
      }
    });
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      this.child.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  // The page at `url` loaded: its console errors, its cells, its screenshot.
  async visit(url, screenshot) {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const errors = [];
    let loaded;
    const load = new Promise((resolve) => { loaded = resolve; });
    const listener = (m) => {
      if (m.sessionId !== sessionId) return;
      if (m.method === 'Runtime.exceptionThrown') {
        errors.push(m.params.exceptionDetails.text);
      } else if (m.method === 'Runtime.consoleAPICalled' &&
                 (m.params.type === 'error' || m.params.type === 'assert')) {
        errors.push(m.params.args.map((a) => a.value).join(' '));
      } else if (m.method === 'Log.entryAdded' && m.params.entry.level === 'error') {
        errors.push(m.params.entry.text);
      } else if (m.method === 'Page.loadEventFired') {
        loaded();
      }
    };
    this.listeners.push(listener);
    await this.send('Runtime.enable', {}, sessionId);
    await this.send('Log.enable', {}, sessionId);
    await this.send('Page.enable', {}, sessionId);
    await this.send('Page.navigate', { url }, sessionId);
    await load;
    const cells = await this.send('Runtime.evaluate', {
      expression: `JSON.stringify(Array.from(document.querySelectorAll('section.fault')).map(
          (s) => Object.fromEntries(Array.from(s.querySelectorAll('[data-k]')).map(
              (c) => [c.dataset.k, c.textContent]))).concat([Object.fromEntries(
          Array.from(document.querySelectorAll('[data-k^="level-"]')).map(
              (c) => [c.dataset.k, c.textContent]))]))`,
      returnByValue: true,
    }, sessionId);
    const shot = await this.send('Page.captureScreenshot', { format: 'png' }, sessionId);
    fs.writeFileSync(screenshot, Buffer.from(shot.data, 'base64'));
    this.listeners = this.listeners.filter((l) => l !== listener);
    await this.send('Target.closeTarget', { targetId });
    return { errors, cells: JSON.parse(cells.result.value) };
  }

  // The browser closed, and gone before its profile is removed.
  async close() {
    const exited = new Promise((resolve) => this.child.once('exit', resolve));
    this.send('Browser.close').catch(() => {});
    const timer = setTimeout(() => this.child.kill(), 10000);
    await exited;
    clearTimeout(timer);
  }
}

// ---------------------------------------------------------------------------

// The differences between the page's cells and what the report prints.
function compare(cells, report, table, rating) {
  const faults = reportFaults(report);
  const sections = cells.slice(0, -1);
  const problems = [];
  if (sections.length !== faults.length) {
    problems.push(`${sections.length} fallas en la página, ${faults.length} en el informe`);
  }
  sections.forEach((page, i) => {
    const block = faults[i] || '';
    if (block.startsWith('NO TIENE SOLUCION')) {
      if (!('no-solution' in page)) problems.push(`falla ${i + 1}: la página no dice que no tiene solución`);
      return;
    }
    for (const [label, key] of SUMMARY) {
      const printed = summaryPair(block, label);
      if (!printed) {
        problems.push(`falla ${i + 1}: el informe no tiene ${label}`);
        continue;
      }
      if (page[`${key}-mod`] !== printed[0] || page[`${key}-ang`] !== printed[1]) {
        problems.push(`falla ${i + 1} ${key}: página ${page[`${key}-mod`]} ${page[`${key}-ang`]}, informe ${printed.join(' ')}`);
      }
    }
    phaseVoltages(block).forEach((row, b) => {
      ['a', 'b', 'c'].forEach((phase, p) => {
        const key = `v${phase}-${b + 1}`;
        if (page[`${key}-mod`] !== row[2 * p] || page[`${key}-ang`] !== row[2 * p + 1]) {
          problems.push(`falla ${i + 1} ${key}: página ${page[`${key}-mod`]} ${page[`${key}-ang`]}, informe ${row[2 * p]} ${row[2 * p + 1]}`);
        }
      });
    });
  });
  if (rating) {
    const rows = ratingRows(table);
    sections.forEach((page, i) => {
      for (const [key, column] of RATING_COLUMNS) {
        const printed = rows[i] ? rows[i][column] : undefined;
        // Only a double line-to-ground fault has a current to earth.
        if (key === 'iec-I"k TIERRA' && printed === '-' && !(key in page)) continue;
        if (page[key] !== printed) {
          problems.push(`falla ${i + 1} ${key}: página ${page[key]}, tabla ${printed}`);
        }
      }
    });
  } else if (table !== null) {
    const levels = cells[cells.length - 1];
    const printed = tableLevels(table);
    if (Object.keys(printed).length === 0) problems.push('la tabla no tiene filas');
    for (const [key, value] of Object.entries(printed)) {
      if (levels[key] !== value) problems.push(`${key}: página ${levels[key]}, tabla ${value}`);
    }
  }
  return problems;
}

async function main() {
  const chromium = findChromium();
  if (!chromium) {
    console.log('chromium no está instalado (o KESTRO_CHROMIUM no lo nombra): se omite la prueba en el navegador');
    return SKIPPED;
  }
  fs.mkdirSync(outputDir, { recursive: true });
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'kestro-pages-'));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kestro-chromium-'));
  const cases = fs.readdirSync(examplesDir).filter((f) => f.endsWith('.CCC')).map((f) => f.slice(0, -4));
  const tidy = onPath(['tidy']);
  const browser = new Browser(chromium, profile);
  let failures = 0;
  try {
    for (const name of cases.sort()) {
      fs.copyFileSync(path.join(examplesDir, `${name}.CCC`), path.join(work, `${name}.CCC`));
      const studies = [];
      if (fs.existsSync(path.join(examplesDir, `${name}.faults`))) {
        fs.copyFileSync(path.join(examplesDir, `${name}.faults`), path.join(work, `${name}.faults`));
        studies.push({ label: 'fallas', args: ['--faults', `${name}.faults`] });
      }
      studies.push({ label: 'barras', args: ['--all-buses'] });
      if (fs.existsSync(path.join(examplesDir, `${name}.kv`))) {
        fs.copyFileSync(path.join(examplesDir, `${name}.kv`), path.join(work, `${name}.kv`));
        studies.push({ label: 'iec', args: ['--iec', 'max', '--kv', `${name}.kv`, '--mva', '100', '--all-buses'] });
      }
      for (const s of studies) {
        const page = `${name}-${s.label}.html`;
        const run = spawnSync(kestro, [...s.args, '--html', page, name], { cwd: work, encoding: 'latin1' });
        const started = Date.now();
        if (run.status !== 0) {
          console.log(`FALLA ${page}: kestro terminó con ${run.status}: ${run.stderr}`);
          failures++;
          continue;
        }
        const report = fs.readFileSync(path.join(work, `${name}.SAL`), 'latin1');
        const url = 'file://' + path.join(work, page);
        const { errors, cells } = await browser.visit(url, path.join(outputDir, `${name}-${s.label}.png`));
        let problems = [];
        if (tidy) {
          const checked = spawnSync(tidy, ['-q', '-e', path.join(work, page)], { encoding: 'utf8' });
          if (checked.status !== 0 || checked.stderr !== '') problems.push(`tidy: ${checked.stderr.trim()}`);
        }
        problems = problems.concat(errors.map((e) => `consola: ${e}`))
            .concat(compare(cells, report, s.label === 'fallas' ? null : run.stdout, s.label === 'iec'));
        const seconds = ((Date.now() - started) / 1000).toFixed(1);
        if (problems.length === 0) {
          console.log(`bien  ${page}: ${cells.length - 1} fallas, ${seconds} s`);
        } else {
          failures++;
          console.log(`FALLA ${page}:\n  ${problems.slice(0, 20).join('\n  ')}`);
        }
      }
    }
  } finally {
    await browser.close();
    fs.rmSync(work, { recursive: true, force: true });
    fs.rmSync(profile, { recursive: true, force: true, maxRetries: 5 });
  }
  return failures === 0 ? 0 : 1;
}

main().then((status) => process.exit(status), (e) => {
  console.error(e);
  process.exit(1);
});
