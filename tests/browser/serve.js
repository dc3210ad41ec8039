// Starts `ddhost serve` on a free loopback port with a state folder of its
// own, and headless chromium from the system.
import { spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

export const unlockCode = 37;

export async function startServe() {
  const ddhost = process.env.DDHOST;
  if (!ddhost) throw new Error('DDHOST names the ddhost to test');
  const home = mkdtempSync(path.join(tmpdir(), 'ddhost-browser-'));
  const child = spawn(ddhost, ['serve', '--listen', '127.0.0.1:0'], {
    env: {
      PATH: process.env.PATH, HOME: home, XDG_STATE_HOME: path.join(home, 'state'),
      DD_UNLOCK_CODE: String(unlockCode), DD_LOCK_CODE: '4242', LANG: 'C.UTF-8',
    },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let output = '';
  const url = await new Promise((resolve, reject) => {
    const look = (chunk) => {
      output += chunk;
      const found = output.match(/https?:\/\/127\.0\.0\.1:\d+\/\S*/);
      if (found) resolve(found[0]);
    };
    child.stdout.on('data', look);
    child.stderr.on('data', (chunk) => { output += chunk; });
    child.on('exit', (code) => reject(new Error(`ddhost serve ended (${code}) before printing its address:\n${output}`)));
  });
  return {
    url,
    output: () => output,
    async stop() {
      if (child.exitCode === null) {
        const ended = new Promise((resolve) => child.on('exit', resolve));
        child.kill('SIGTERM');
        await ended;
      }
      rmSync(home, { recursive: true, force: true });
      return child.exitCode ?? child.signalCode;
    },
  };
}

export function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.DD_CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'],
  });
}

export function screenshotFolder() {
  const folder = process.env.DD_SCREENSHOTS ?? path.resolve('screenshots');
  mkdirSync(folder, { recursive: true });
  return folder;
}
