// Every test of the build runs through testing/own_home.sh, so that it
// writes nothing into the caller's home, and says how much memory it takes
// (RESOURCE_GROUPS "memory:<units>"), within the least memory scripts/test
// tells CTest is available; the test programs' cases are counted as CTest
// finds them.
//   node tests_in_own_home.mjs <ctest> <build folder> <own_home.sh> <largest units>
import { execFileSync } from 'node:child_process';

const [ctest, build, ownHome, largest] = process.argv.slice(2);
const listing = JSON.parse(
  execFileSync(ctest, ['--test-dir', build, '--show-only=json-v1'], { maxBuffer: 1 << 28, encoding: 'utf8' }));
const failures = [];
for (const test of listing.tests) {
  // A test program that was not built stands as one test that fails on its own.
  if (test.name.endsWith('_NOT_BUILT')) continue;
  if (test.command?.[0] !== ownHome) failures.push(`${test.name} runs outside own_home.sh: ${test.command?.[0]}`);
  const groups = test.properties?.find((p) => p.name === 'RESOURCE_GROUPS')?.value ?? [];
  const units = groups.flatMap((g) => g.requirements ?? []).filter((r) => r['.type'] === 'memory')
    .map((r) => r.slots);
  if (groups.length !== 1 || units.length !== 1) failures.push(`${test.name} says no memory: ${JSON.stringify(groups)}`);
  else if (units[0] > Number(largest)) failures.push(`${test.name} takes ${units[0]} units, above ${largest}`);
}
if (listing.tests.length === 0) failures.push('no tests listed');
if (failures.length > 0) {
  console.error(`FAILED:\n  ${failures.join('\n  ')}`);
  process.exit(1);
}
console.log(`${listing.tests.length} tests, each in a home of its own and with its memory`);
