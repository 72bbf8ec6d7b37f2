# The command-line program in a container (no window: built with TARVELOX_BUILD_GUI=OFF, so the
# image carries Qt Core only, no Widgets). Build: podman build -t tarvelox . (or docker build).
# Run: podman run --rm tarvelox session=/sessions/orders.uld ... (see docs/kubernetes-job.yaml).

FROM debian:12 AS build
RUN apt-get update \
    && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
        cmake ninja-build g++ pkg-config qt6-base-dev libmariadb-dev libssh-dev libssl-dev \
        libpcre2-dev libicu-dev \
    && rm -rf /var/lib/apt/lists/*
WORKDIR /src
COPY CMakeLists.txt CMakePresets.json ./
COPY cmake cmake
COPY src src
COPY translations translations
RUN cmake --preset release -DTARVELOX_BUILD_GUI=OFF -DTARVELOX_BUILD_TESTS=OFF \
    && cmake --build build/release --target tarvelox \
    && strip build/release/src/app/tarvelox

FROM debian:12-slim
RUN apt-get update \
    && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
        libqt6core6 libmariadb3 libssh-4 libssl3 libpcre2-8-0 libicu72 tzdata ca-certificates \
    && rm -rf /var/lib/apt/lists/*
COPY --from=build /src/build/release/src/app/tarvelox /usr/local/bin/tarvelox
# Documents (bad-row files) and settings go below the home folder of an unprivileged user.
RUN useradd --create-home --uid 10001 tarvelox
USER tarvelox
WORKDIR /home/tarvelox
ENTRYPOINT ["/usr/local/bin/tarvelox"]
CMD ["help"]
