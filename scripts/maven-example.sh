#!/usr/bin/env bash
# Builds the zarvo Maven plugin and the example that uses it (examples/maven-hello), offline:
# Debian's Maven and the Maven repository Debian's packages install (/usr/share/maven-repo)
# provide every plugin and library, and nothing is downloaded. The plugin is installed into a
# local repository of our own, build/maven/repository, not ~/.m2.
#
# Afterwards examples/maven-hello/target/ is laid out to run: ZarvoMavenHello.exe and .msi, the
# jars in lib\, and in .\jre the real Windows JVM of third_party/avian as scripts/demo.sh lays it
# out. Under Wine: scripts/wine-run examples/maven-hello/target/ZarvoMavenHello.exe /run
#
# The plugin runs the zpack of this checkout's dist/ (scripts/build.sh makes it); ZPACK=path
# names another one. Maven's output goes to the terminal; a failed build ends this script.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$PWD
example=examples/maven-hello

# Debian's repository as the only remote one, read from the disk: "-o" keeps Maven off the
# network, and aether.offline.protocols=file lets it still read file: repositories when offline.
mkdir -p build/maven
cat >build/maven/settings.xml <<XML
<settings>
  <localRepository>$root/build/maven/repository</localRepository>
  <offline>true</offline>
  <mirrors>
    <mirror>
      <id>debian</id>
      <mirrorOf>*</mirrorOf>
      <url>file:///usr/share/maven-repo</url>
    </mirror>
  </mirrors>
  <profiles>
    <profile>
      <id>debian</id>
      <!-- Debian's repository has no checksum files: nothing to check against. -->
      <repositories>
        <repository>
          <id>central</id>
          <url>file:///usr/share/maven-repo</url>
          <releases><checksumPolicy>ignore</checksumPolicy></releases>
          <snapshots><enabled>false</enabled></snapshots>
        </repository>
      </repositories>
      <pluginRepositories>
        <pluginRepository>
          <id>central</id>
          <url>file:///usr/share/maven-repo</url>
          <releases><checksumPolicy>ignore</checksumPolicy></releases>
          <snapshots><enabled>false</enabled></snapshots>
        </pluginRepository>
      </pluginRepositories>
    </profile>
  </profiles>
  <activeProfiles>
    <activeProfile>debian</activeProfile>
  </activeProfiles>
</settings>
XML
mvn_offline() { mvn -o -B -ntp -s "$root/build/maven/settings.xml" -Daether.offline.protocols=file "$@"; }

echo "== the plugin: tools/zarvo-maven-plugin -> build/maven/repository"
rm -rf tools/zarvo-maven-plugin/target
(cd tools/zarvo-maven-plugin && mvn_offline -q install)

echo "== the example: $example"
rm -rf "$example/target"
# The runtime goes in before the package is built: zpack puts a bundled runtime it finds beside
# the executable into the MSI too.
realjvm=third_party/avian
if [ -f "$realjvm/jvm.dll" ]; then
  mkdir -p "$example/target/jre/bin/server"
  cp "$realjvm/jvm.dll" "$example/target/jre/bin/server/"
  echo 'JAVA_VERSION="1.8.0"' >"$example/target/jre/release"
fi
(cd "$example" && mvn_offline package)
echo "== laid out to run in $example/target"
ls "$example/target" "$example/target/lib"
echo "Run it under Wine: scripts/wine-run $example/target/ZarvoMavenHello.exe /run"
